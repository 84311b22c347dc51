/*
 * Builds the surroundings of the print tests and reads their output back. SetUp works in a fixed
 * order in which each step needs the one before: working folder, application object, attached area
 * container, table and rows, then a session with a cursor on them. TearDown releases the session
 * before the application object whose database it uses. The static helpers need none of this
 * state: one picks field definitions for an export, the others return a written file as parsed
 * rows or as plain bytes.
 */
#include "forms/printout_fixture.h"

#include "datastore/area_schema.h"
#include "engine/Database.h"
#include "forms/pdf_output.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QFile>
#include <QProcess>

namespace ptest {

void PrintoutTest::SetUp() {
    vtest::AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    // The application object that was current before is kept so that TearDown can put it back.
    before_ = app::setOApp(app_.get());

    engine::Database& db = app_->db();
    const QString container = homeFile("mv9999.dbc");
    ASSERT_TRUE(db.createContainer(container).ok());
    // The table is created in the area schema, so the container has to be attached first.
    ASSERT_TRUE(db.attachArea(container).ok());
    ASSERT_TRUE(db.createTable(engine::kAreaSchema, *datastore::area_table("mitgl")).ok());
    const QString insert = QStringLiteral(
        "INSERT INTO area.mitgl (mkqnr, mnr, fname, vname, \"straße\", plz, ort, zusatz1, geboren, beitrag, "
        "bankeinzug, sonstiges) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    using engine::Value;
    // KQ0002 goes in before KQ0001, so the natural order of the rows differs from the name order
    // and a test that gets Müller first has really used the order set below.
    ASSERT_TRUE(
        db.exec(insert, {Value("KQ0002"), Value("2"), Value("Schmitz, \"Jupp\""), Value("Anna;Lena"),
                         Value("Am Markt 1"), Value("53111"), Value("Bonn"), Value("Hof\r\nHinterhaus"),
                         Value("1985-12-24"), Value(int64_t(480000)), Value(int64_t(0)), Value("")})
            .ok());
    ASSERT_TRUE(
        db.exec(insert, {Value("KQ0001"), Value("1"), Value("Müller"), Value("Jürgen"), Value("Straße 5"),
                         Value("50667"), Value("Köln"), Value(""), Value("1970-03-04"),
                         Value(int64_t(1205000)), Value(int64_t(1)), Value("Größe L")})
            .ok());
    ASSERT_TRUE(db.exec(insert, {Value("KQ0003"), Value("3"), Value("Zander & <Söhne>"), Value("Udo"),
                                 Value("Weg 7"), Value("89073"), Value("Ulm"), Value(""), Value(""),
                                 Value(int64_t(0)), Value(int64_t(0)), Value("")})
                    .ok());

    session = std::make_unique<engine::DataSession>(db);
    auto cursor = session->openTable(engine::kAreaSchema, QStringLiteral("mitgl"), QStringLiteral("mitgl"),
                                     engine::Buffering::Row);
    ASSERT_TRUE(cursor.ok());
    // Gives Müller, Schmitz, Zander; the row numbers in the tests depend on it.
    ASSERT_TRUE(cursor.value()->setOrder(QStringLiteral("fname")).ok());
    ASSERT_TRUE(cursor.value()->goTop().ok());
}

void PrintoutTest::TearDown() {
    session.reset();
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    vtest::AppTest::TearDown();
}

std::vector<engine::FieldDef> PrintoutTest::memberFields(const QStringList& names) {
    std::vector<engine::FieldDef> out;
    const engine::TableDef& def = *datastore::area_table("mitgl");
    // Each name must be a field of the member table, as the result of the lookup is used directly.
    for (const QString& n : names)
        out.push_back(*def.field(n));
    return out;
}

std::vector<QStringList> PrintoutTest::parseCsv(const QString& path, char delimiter) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixes the encoding of Python's output, so that reading it as UTF-8 works under any system
    // locale.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,sys\n"
                            "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                            "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                            "        sys.stdout.write('\\x1e'.join(row) + '\\x1d')\n"),
             path, QString(QChar::fromLatin1(delimiter))});
    // If Python fails or takes longer than 20 seconds, the caller gets few rows or none, which its
    // check of the row count reports.
    p.waitForFinished(20000);
    std::vector<QStringList> rows;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Rows and fields are parted by control characters because the values contain commas,
    // semicolons and line breaks. The empty piece after the last row is skipped, but empty fields
    // are kept.
    for (const QString& line : out.split(QChar(0x1d), Qt::SkipEmptyParts))
        rows.push_back(line.split(QChar(0x1e)));
    return rows;
}

QByteArray PrintoutTest::bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ptest
