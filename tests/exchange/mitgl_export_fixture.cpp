/*
 * Sets up a small, fixed membership area for the export tests and gives them helpers to run an
 * export and read its result. SetUp builds the tables, extends the field catalogue, loads it into
 * `catalogue` and then inserts four members with their lookup and phone rows. run() looks its
 * fields up in that catalogue, so it works only after SetUp has succeeded. Expected values in the
 * tests depend on these rows, so changing one can shift several tests.
 */
#include "exchange/mitgl_export_fixture.h"
#include "common/FileReaders.h"

#include "common/ProgramWiring.h"
#include "datastore/system_tables.h"
#include "forms/filter_values.h"
#include "report/Format.h"

#include <QFileInfo>

namespace xtest {

void MitglExportTest::SetUp() {
    area.seeded = false;
    AreaTest::SetUp();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(datastore::ensure_system_tables(db(), paths->tblsys()).ok());
    vtest::wireProgram();
    // Fields the shipped catalogue does not offer, as an association's catalogue may.
    sql("INSERT INTO sys.tblfields (langbez, feld_lang, feld_kurz, kurzbez, sub_tbl, feld_typ, for_list, "
        "for_adr)"
        " VALUES ('Mitglieder', 'ZORV-Nummer', 'MITGL.MKQNR', 'mitgl', '', 'C', 1, 0),"
        " ('Mitglieder', 'Jahre im Verein', 'JAHREVE', 'mitgl', '', 'N', 1, 0),"
        " ('Mitglieder', 'Mitgliedsbuch', 'mitgl.mitgl_buch', 'mitgl', '', 'L', 1, 0)");
    // Read after the insert above, so that the three added fields are in the list.
    auto fields = forms::poolFields(db(), QStringLiteral("Mitglieder"));
    ASSERT_TRUE(fields.ok());
    catalogue = fields.value();

    // Types 4 and 5 differ only in the case of one letter and must stay two entries.
    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefonnummer'), (2, 'EMailAdresse'),"
        " (3, 'Internetseite'), (4, 'Telefon/Fax (d)'), (5, 'Telefon/fax (d)')");
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv'), (2, 'passiv')");
    sql("INSERT INTO area.abt (abt_id, abteilung) VALUES (1, 'Gewehr'), (2, 'Bogen')");
    // Missing values take several forms: empty strings for dates, NULL for the abt_id and
    // bankeinzug of KQ03, whose status 9 also has no row in area.status.
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, geboren, eintritt, austritt, status, abt_id,"
        " bankeinzug, markiert, beitrag, ort) VALUES"
        " (1, 'KQ01', 'Müller', 'Anna', '1980-05-15', '2000-03-01', '', 1, 2, 1, 0, 125000, 'Köln'),"
        " (2, 'KQ02', 'O''Neil & <Söhne> \"x\"', 'Bernd', '1990-02-28', '2010-01-01', '', 2, 1, 0, 1, 0,"
        " 'Bonn;Süd'),"
        " (3, 'KQ03', 'Zeh', 'Carl', '2008-02-29', '', '', 9, NULL, NULL, 0, 300000, '100%'),"
        " (4, 'KQ04', 'Maier', 'Dora', '', '1999-07-07', '2020-12-31', 1, 1, 1, 0, 0, 'Au_x')");
    // KQ01 has no phone row, and KQ02 has two of the same type, which covers both the empty and
    // the repeated join.
    sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email) VALUES"
        " ('KQ02', 1, '0801 1'), ('KQ02', 1, '0801 2'), ('KQ02', 2, 'b@x.de'), ('KQ03', 3, 'www.c.de'),"
        " ('KQ04', 4, '111'), ('KQ04', 5, '222')");
}

forms::FilterField MitglExportTest::field(const QString& feldKurz) const {
    for (const forms::FilterField& f : catalogue)
        if (f.feld_kurz.compare(feldKurz, Qt::CaseInsensitive) == 0)
            return f;
    // An unknown name fails the test without ending it, and the caller gets an empty field.
    ADD_FAILURE() << "no catalogue row " << feldKurz.toStdString();
    return {};
}

QStringList MitglExportTest::lines(const exchange::ExportResult& rows) {
    // The column names form the first line, so an empty result still gives one line.
    QStringList out{rows.columnNames().join(u'|')};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < int(rows.columns.size()); ++c)
            cells << report::format::defaultText(rows.value(r, c));
        out << cells.join(u'|');
    }
    return out;
}

exchange::ExportResult MitglExportTest::run(const QStringList& fields,
                                            const std::vector<forms::FilterPiece>& filter) {
    exchange::MitglExportChoice choice;
    choice.filter = filter;
    for (const QString& f : fields)
        choice.fields.push_back(field(f));
    // The year is fixed by the test's own date, so ages and membership years do not drift with the
    // calendar.
    choice.currentYear = vtest::kToday.year();
    auto rows = exchange::buildExport(db(), choice, nullptr);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message.toStdString());
    return rows.ok() ? rows.value() : exchange::ExportResult{};
}

QStringList MitglExportTest::xlsCells(const QString& file) {
    return vtest::xlsTypedRows(file);
}

QStringList MitglExportTest::htmlCells(const QString& file) {
    return vtest::htmlRows(file);
}

} // namespace xtest
