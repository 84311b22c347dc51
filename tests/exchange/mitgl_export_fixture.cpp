#include "exchange/mitgl_export_fixture.h"

#include "common/ProgramWiring.h"
#include "datastore/system_tables.h"
#include "forms/filter_values.h"
#include "report/Format.h"

#include <QFileInfo>
#include <QProcess>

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
    auto fields = forms::poolFields(db(), QStringLiteral("Mitglieder"));
    ASSERT_TRUE(fields.ok());
    catalogue = fields.value();

    sql("INSERT INTO area.telbez (id, bezeichn) VALUES (1, 'Telefonnummer'), (2, 'EMailAdresse'),"
        " (3, 'Internetseite'), (4, 'Telefon/Fax (d)'), (5, 'Telefon/fax (d)')");
    sql("INSERT INTO area.status (status, statusbez) VALUES (1, 'aktiv'), (2, 'passiv')");
    sql("INSERT INTO area.abt (abt_id, abteilung) VALUES (1, 'Gewehr'), (2, 'Bogen')");
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname, geboren, eintritt, austritt, status, abt_id,"
        " bankeinzug, markiert, beitrag, ort) VALUES"
        " (1, 'KQ01', 'Müller', 'Anna', '1980-05-15', '2000-03-01', '', 1, 2, 1, 0, 125000, 'Köln'),"
        " (2, 'KQ02', 'O''Neil & <Söhne> \"x\"', 'Bernd', '1990-02-28', '2010-01-01', '', 2, 1, 0, 1, 0,"
        " 'Bonn;Süd'),"
        " (3, 'KQ03', 'Zeh', 'Carl', '2008-02-29', '', '', 9, NULL, NULL, 0, 300000, '100%'),"
        " (4, 'KQ04', 'Maier', 'Dora', '', '1999-07-07', '2020-12-31', 1, 1, 1, 0, 0, 'Au_x')");
    sql("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email) VALUES"
        " ('KQ02', 1, '0801 1'), ('KQ02', 1, '0801 2'), ('KQ02', 2, 'b@x.de'), ('KQ03', 3, 'www.c.de'),"
        " ('KQ04', 4, '111'), ('KQ04', 5, '222')");
}

forms::FilterField MitglExportTest::field(const QString& feldKurz) const {
    for (const forms::FilterField& f : catalogue)
        if (f.feld_kurz.compare(feldKurz, Qt::CaseInsensitive) == 0)
            return f;
    ADD_FAILURE() << "no catalogue row " << feldKurz.toStdString();
    return {};
}

QStringList MitglExportTest::lines(const exchange::ExportResult& rows) {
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
    choice.currentYear = vtest::kToday.year();
    auto rows = exchange::buildExport(db(), choice, nullptr);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message.toStdString());
    return rows.ok() ? rows.value() : exchange::ExportResult{};
}

namespace {

QStringList python(const char* script, const QString& file) {
    QProcess p;
    const QString program = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                ? QStringLiteral("/usr/bin/python3")
                                : QStringLiteral("python3");
    p.start(program, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

} // namespace

QStringList MitglExportTest::xlsCells(const QString& file) {
    return python(
        "import sys, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1])\n"
        "names = {0: 'empty', 1: 'text', 2: 'number', 3: 'date', 4: 'bool', 5: 'error', 6: 'blank'}\n"
        "def cell(c):\n"
        "    v = c.value\n"
        "    if isinstance(v, float) and v == int(v):\n"
        "        v = int(v)\n"
        "    return names[c.ctype] + ':' + str(v)\n"
        "for sheet in book.sheets():\n"
        "    print('# ' + sheet.name)\n"
        "    for r in range(sheet.nrows):\n"
        "        print('|'.join(cell(c) for c in sheet.row(r)))\n",
        file);
}

QStringList MitglExportTest::htmlCells(const QString& file) {
    return python("import sys\n"
                  "from html.parser import HTMLParser\n"
                  "class P(HTMLParser):\n"
                  "    rows = []\n"
                  "    cell = None\n"
                  "    def handle_starttag(self, tag, attrs):\n"
                  "        if tag == 'tr': self.rows.append([])\n"
                  "        if tag in ('td', 'th'): self.cell = ''\n"
                  "    def handle_endtag(self, tag):\n"
                  "        if tag in ('td', 'th'):\n"
                  "            self.rows[-1].append(self.cell)\n"
                  "            self.cell = None\n"
                  "    def handle_data(self, data):\n"
                  "        if self.cell is not None: self.cell += data\n"
                  "p = P(convert_charrefs=True)\n"
                  "p.feed(open(sys.argv[1], encoding='cp1252').read())\n"
                  "for r in p.rows: print('|'.join(r))\n",
                  file);
}

} // namespace xtest
