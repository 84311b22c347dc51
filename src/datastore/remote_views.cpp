// Named connections and remote views: their definitions, their catalogue tables in the container,
// and reading a remote view through the ODBC layer.
#include "datastore/remote_views.h"

#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "platform/Odbc.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace datastore {

namespace {

using engine::EngineError;
using engine::Status;
using engine::Value;

// Defines ODBC connections and remote views, records them in two catalogue tables of a database
// schema and reads remote rows through them. A built-in view definition is looked up by name, its
// source is opened as a test, and then the definition is stored; reading later works from the
// stored row, not from the built-in list. Views over a named connection need that connection
// stored first in the same schema, because the path of the Access file is taken from its
// connection string. The two local views, vbrief and curkurzliste, bypass these tables and go to
// the engine as ordinary views once their tables are found.
const QString kConnectionsTable = QStringLiteral("_connections");
const QString kRemoteViewsTable = QStringLiteral("_remote_views");

// The driver name the predecessor's connections named (a data source of the Access driver).
const QString kAccessDsnDaten = QStringLiteral("Microsoft Access-Datenbank");
// Differs from the constant above in the small d alone. Both names end up in the stored connection
// string but play no part in connecting here: openSource() takes just the DBQ attribute from that
// string and chooses the driver itself.
const QString kAccessDsnExport = QStringLiteral("Microsoft Access-datenbank");

// ODBC failures share the generic error number, so a caller can tell them from ErrNotFound but has
// to read the message and the diagnostics for the cause.
EngineError odbcFailure(const platform::OdbcError& e) {
    return EngineError{engine::ErrGeneric, e.message, e.diagnostics};
}

// "AKKlasKZ C2, AKOben I, MIID B2, MIGebdat T" → fields named in lower case. For B and N the
// number is the decimals, for C the width.
std::vector<RemoteField> fieldList(const char* layout, bool updatable) {
    // Each item must be a column name, one blank and a type, since parts.at(1) is read without a
    // check. "AKKlasKZ C2" gives column AKKlasKZ, name akklaskz, type C and width 2.
    std::vector<RemoteField> fields;
    for (const QString& item : QString::fromUtf8(layout).split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(' ');
        RemoteField f;
        f.column = parts.at(0);
        f.name = f.column.toLower();
        const QString type = parts.at(1);
        f.type = type.at(0);
        // A type without a number, such as I, T or L, leaves an empty text here, which toInt()
        // turns into 0; width and decimals then keep the defaults of RemoteField.
        const int n = type.mid(1).toInt();
        if (f.type == 'C')
            f.width = n;
        else if (f.type == 'B')
            f.decimals = n;
        f.updatable = updatable;
        fields.push_back(f);
    }
    return fields;
}

// The key is lowered because fieldList() lowers the field names as well: "AKKlasKZ" becomes
// akklaskz and so matches the field. The initialisers follow the member order of RemoteViewDef, so
// a new member there shifts them.
RemoteViewDef exportView(const char* name, const char* table, const char* key, const char* layout) {
    // Every field of the views over WKExport is written back to the column of the same name.
    return RemoteViewDef{QString::fromUtf8(name),
                         RemoteSource::Connection,
                         QStringLiteral("WKExport"),
                         QString::fromUtf8(table),
                         true,
                         QString::fromUtf8(key).toLower(),
                         fieldList(layout, true)};
}

// The literals join into one text, so each piece but the last must end in a comma. Without the one
// after "ZEDZEIT T", the item would read "ZEDZEIT T ZESERV B2" and fieldList() would silently lose
// ZESERV. The same layout serves the five tables that remote_view_a_conx() accepts.
const char* const kConxFields = "ZEDKL C5, ZEDZ C3, ZEKL C2, ZEKLWE C2, ZEKLWM C2, ZEMDATUM T, ZEDZEIT T, "
                                "ZESERV B2, ZESZSV B2, ZESZSF B2, ZESERF B2, ZEZE B2, ZELASTEE L, ZEZM B2, "
                                "ZELASTEM L, ZEOW L";

// The views made by exportView() depend on the stored WKExport connection and send updates. The
// other two, rtblversion and a_conx, name an ODBC data source directly, send no updates and have
// no key, although their fields carry the updatable mark.
std::vector<RemoteViewDef> buildDefinitions() {
    return {
        RemoteViewDef{QStringLiteral("rtblversion"), RemoteSource::DataSource, QStringLiteral("ZORV_Access"),
                      QStringLiteral("tblVersion"), false, QString(), fieldList("DtaVersion C50", true)},
        exportView("r_exp_ak", "Altersklasse", "AKKlasKZ",
                   "AKKlasKZ C2, AKErsatz C2, AKErsatz1 C2, AKErsatz2 C2, AKKlasBez C40, AKZusatz C10, "
                   "AKKurz C10, AKGeschlecht C1, AKOben I, AKUnten I, AKKlassenfolge I, AKHG I, AKFlagM L, "
                   "AKFlagW L, AKFlagB L, AKKlEnt L"),
        exportView(
            "r_exp_dz", "Disziplin", "DZDisziplKZ",
            "DZDisziplKZ C10, DZDisziplinBez C40, DZZusatz C10, DZKurz C10, DZKennung C1, DZEinheit C10"),
        exportView(
            "r_exp_ve", "Vereinsdaten", "VEVereinsNr",
            "VEVereinsNr C4, VEAbk C8, VEAbkName C30, VEBez C100, VEAnsprechpartner C50, VEStr C30, "
            "VEPlz C5, VEOrt C30, VEFax C20, VEEMail C50, VEBSBNr C6, VETelefon C50, VEVereinsort C30, "
            "VESKREISKZ I, VESBEZIRKKZ I"),
        exportView("r_exp_mi", "WKMitglieder", "MIVereinsNr",
                   "MIVereinsNr C4, MIMitglNr C12, MIName C45, MIVorname C30, MIGebdat T, MIGeschlecht C1, "
                   "miklassenentscheid L, GewAltersklasse C2, Altersklaskz C2, MIPassNr C10, "
                   "MIStartberechtigung L, MIBehindertenklasse L, MIWKTeilnahme L, MIWKTeilnahmeJahr C4, "
                   "MiAenderDat T, MINatStart L, MINatStartAK L"),
        exportView("r_exp_midz", "MitglDisziplinen", "MDID",
                   "MDID I, MIID B2, MDMitglNr C12, MDDisziplinKz C5, MDVereinsNr C4, MDExtLVVerein C30, "
                   "MDPass L, MDWK L, MDFrei L"),
        exportView("r_exp_info", "ExpImpInfo", "ExpImpNr",
                   "ExpImpNr C4, ExpImpBereich C2, WKExpVersion C10, ExpImpDatum T, WKJahr I, ExpNeu I"),
        RemoteViewDef{QStringLiteral("a_conx"), RemoteSource::DataSource, QStringLiteral("ZORV_KONF_MSAC"),
                      QStringLiteral("CONL"), false, QString(), fieldList(kConxFields, true)},
    };
}

// A folder given for a connection string: absolute and free of characters that would end or open
// an attribute. Answers the folder in native form, or the error.
engine::Result<QString> checkedFolder(const QString& folder) {
    // The folder ends up in a stored connection string that is used later, when the current
    // directory of the process may be another one; a relative path would then point elsewhere.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return EngineError{
            engine::ErrFileNotFound,
            QStringLiteral("Das Verzeichnis \"%1\" ist nicht mit vollem Pfad angegeben.").arg(folder),
            {}};
    // A folder "C:\Daten;alt" would be read back by attribute() as "C:\Daten", because that
    // function splits at semicolons. Braces have a quoting role in ODBC connection strings.
    for (const QChar c : folder)
        if (c == ';' || c == '{' || c == '}' || c.category() == QChar::Other_Control)
            return EngineError{engine::ErrGeneric,
                               QStringLiteral("Der Pfad \"%1\" enthält unzulässige Zeichen.").arg(folder),
                               {}};
    // cleanPath() removes doubled separators, "." and ".." parts and a trailing slash, so
    // different spellings of one folder give the same connection string.
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// The folder goes back to forward slashes first because cleanPath() works on those. On Windows
// "C:\Verein" and "TMP/WKEXP.MDB" give "C:\Verein\TMP\WKEXP.MDB"; for a drive root such as "C:\"
// the doubled slash from the join is removed too.
QString nativeJoin(const QString& folder, const QString& relative) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(folder) + '/' + relative));
}

// Both store functions call this before they insert, so a container gets its catalogue tables with
// the first definition stored in it. It can run again at no harm to existing rows.
Status ensureCatalogue(engine::Database& db, const QString& schema) {
    if (!db.hasSchema(schema))
        return EngineError{engine::ErrNotFound,
                           QStringLiteral("Die Datenbank %1 ist nicht geöffnet.").arg(schema), schema};
    // The key ignores the case of ASCII letters, so "WKExport" and "wkexport" are one row. INSERT
    // OR REPLACE and the lookups by name rely on that. IF NOT EXISTS leaves an existing table as
    // it is: a column added to this text would not reach containers that already have the table.
    if (Status s =
            db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY COLLATE NOCASE,"
                                   " connstring TEXT NOT NULL, settings TEXT NOT NULL)")
                        .arg(engine::qualified(schema, kConnectionsTable)));
        !s)
        return s;
    return db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY COLLATE NOCASE,"
                       " sourcekind TEXT NOT NULL, source TEXT NOT NULL, remotetable TEXT NOT NULL,"
                       " remotesql TEXT NOT NULL, sendupdates INTEGER NOT NULL, keyfield TEXT NOT NULL,"
                       " fields TEXT NOT NULL)")
            .arg(engine::qualified(schema, kRemoteViewsTable)));
}

// The key names must stay equal to those in settingsFromJson(); a key renamed on one side would
// silently fall back to its default when read. Automatic transactions are written as 1, manual
// ones as 2.
QString settingsJson(const ConnectionSettings& s) {
    const QJsonObject o{{"asynchronous", s.asynchronous},   {"batchmode", s.batchMode},
                        {"disploginprompt", s.loginPrompt}, {"connecttimeout", s.connectTimeout},
                        {"dispwarnings", s.showWarnings},   {"idletimeout", s.idleTimeout},
                        {"querytimeout", s.queryTimeout},   {"transactions", s.transactionsAuto ? 1 : 2},
                        {"database", s.database},           {"comment", s.comment}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The fresh ConnectionSettings supplies the fallback for a key that is missing or has another
// type. Text that is not a JSON object gives an empty object and thus default settings, not an
// error.
ConnectionSettings settingsFromJson(const QString& text) {
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    ConnectionSettings s;
    s.asynchronous = o.value("asynchronous").toBool(s.asynchronous);
    s.batchMode = o.value("batchmode").toBool(s.batchMode);
    s.loginPrompt = o.value("disploginprompt").toInt(s.loginPrompt);
    s.connectTimeout = o.value("connecttimeout").toInt(s.connectTimeout);
    s.showWarnings = o.value("dispwarnings").toBool(s.showWarnings);
    s.idleTimeout = o.value("idletimeout").toInt(s.idleTimeout);
    s.queryTimeout = o.value("querytimeout").toInt(s.queryTimeout);
    // A missing key counts as 1 and so as automatic; a stored 2 gives false.
    s.transactionsAuto = o.value("transactions").toInt(1) == 1;
    s.database = o.value("database").toString();
    s.comment = o.value("comment").toString();
    return s;
}

// The array keeps the order of the fields, which is also the order of the values in the rows that
// open_remote_view() returns.
QString fieldsJson(const std::vector<RemoteField>& fields) {
    QJsonArray a;
    for (const RemoteField& f : fields)
        a.append(QJsonObject{{"name", f.name},
                             {"column", f.column},
                             {"type", QString(f.type)},
                             {"width", f.width},
                             {"decimals", f.decimals},
                             {"updatable", f.updatable}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The counterpart of fieldsJson(). Text that is not a JSON array gives an empty list and no error.
std::vector<RemoteField> fieldsFromJson(const QString& text) {
    std::vector<RemoteField> fields;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        const QString type = o.value("type").toString();
        // An empty type text has no first character to take, so the field is treated as text. A
        // missing width becomes 0, which convert() reads as no limit.
        fields.push_back(RemoteField{o.value("name").toString(), o.value("column").toString(),
                                     type.isEmpty() ? QChar('C') : type.at(0), o.value("width").toInt(),
                                     o.value("decimals").toInt(), o.value("updatable").toBool()});
    }
    return fields;
}

// The ODBC connection of a view's source.
engine::Result<platform::OdbcConnection> openSource(const engine::Database& db, const QString& schema,
                                                    const RemoteViewDef& view, const QString& accessDriver) {
    // A data source is found by its name in the ODBC setup of the system, so the catalogue and
    // accessDriver have no part in this branch.
    if (view.sourceKind == RemoteSource::DataSource) {
        auto c = platform::Odbc::connectDataSource(view.source);
        if (!c)
            return odbcFailure(c.error());
        return std::move(c).value();
    }
    // The connection must have been stored in the same schema before; otherwise the ErrNotFound of
    // stored_connection() is passed on.
    auto stored = stored_connection(db, schema, view.source);
    if (!stored)
        return stored.error();
    const QString file = stored->attribute(QStringLiteral("DBQ"));
    // The caller's driver comes first, then the one found on the system. Having none installed
    // turns into an empty name, so a single check below covers that case.
    QString driver = accessDriver;
    if (driver.isEmpty())
        driver = platform::Odbc::accessDriver().value_or(QString());
    if (driver.isEmpty())
        return EngineError{engine::ErrGeneric,
                           QStringLiteral("Es ist kein ODBC-Treiber für Access-Datenbanken installiert."),
                           view.source};
    // The path was stored with native separators and is turned back to forward slashes for the
    // call.
    auto c = platform::Odbc::connectFile(driver, QDir::fromNativeSeparators(file));
    if (!c)
        return odbcFailure(c.error());
    return std::move(c).value();
}

// A remote view is defined only when its source can be reached.
Status defineRemoteView(engine::Database& db, const QString& schema, const RemoteViewDef& view,
                        const QString& accessDriver) {
    // Checked before the source is opened, so that a schema that is not open is reported as such
    // and not hidden behind a connection error.
    if (!db.hasSchema(schema))
        return EngineError{engine::ErrNotFound,
                           QStringLiteral("Die Datenbank %1 ist nicht geöffnet.").arg(schema), schema};
    // The source is opened purely as a test. Neither the remote table nor its columns are looked
    // at here; a mismatch in them shows up in open_remote_view().
    auto source = openSource(db, schema, view, accessDriver);
    // The number and detail of the original error are kept and just the message gets the view's
    // name in front, so a caller can still tell a missing connection (ErrNotFound) from an ODBC
    // failure.
    if (!source)
        return EngineError{source.error().number,
                           QStringLiteral("Die Ansicht %1 kann nicht angelegt werden: %2")
                               .arg(view.name, source.error().message),
                           source.error().detail};
    return store_remote_view(db, schema, view);
}

// For views on a data source, where the driver is not used; hence the empty driver name. The
// lookup ignores case and an unknown name is an error, not a no-op.
Status defineNamed(engine::Database& db, const QString& schema, const QString& name) {
    const RemoteViewDef* view = remote_view_definition(name);
    return view ? defineRemoteView(db, schema, *view, {})
                : Status(EngineError{
                      engine::ErrNotFound, QStringLiteral("Unbekannte Ansicht %1.").arg(name), {}});
}

// As defineNamed(), but hands the caller's driver on to openSource(). An empty one there means the
// driver installed on the system.
Status defineExport(engine::Database& db, const QString& schema, const QString& name, const QString& driver) {
    const RemoteViewDef* view = remote_view_definition(name);
    return view ? defineRemoteView(db, schema, *view, driver)
                : Status(EngineError{
                      engine::ErrNotFound, QStringLiteral("Unbekannte Ansicht %1.").arg(name), {}});
}

// Takes the result of checkedFolder() as it is, so a rejected folder ends here with its own
// message and `make` sees just accepted ones. Unlike a remote view, a connection is stored without
// being opened: the Access file need not exist yet.
Status defineConnection(engine::Database& db, const QString& schema, const engine::Result<QString>& folder,
                        NamedConnection (*make)(const QString&)) {
    if (!folder)
        return folder.error();
    return store_connection(db, schema, make(*folder));
}

// A value read from the remote source as the field's type.
Value convert(const QVariant& v, const RemoteField& f) {
    if (!v.isValid() || v.isNull())
        return Value::null();
    switch (f.type.unicode()) {
    case 'I':
        return Value(int64_t(v.toLongLong()));
    // The number is taken over as delivered; the field's decimals are not applied to it here.
    case 'B':
    case 'N':
        return Value(v.toDouble());
    case 'L':
        return Value(v.toBool());
    case 'D':
        // A date may arrive as text with a time behind it: of "2024-03-01 00:00:00" the first ten
        // characters, "2024-03-01", are parsed.
        return Value(engine::Date::fromQDate(v.typeId() == QMetaType::QString
                                                 ? QDate::fromString(v.toString().left(10), Qt::ISODate)
                                                 : v.toDate()));
    case 'T': {
        QDateTime dt = v.toDateTime();
        // "2024-03-01 13:45:00" becomes "2024-03-01T13:45:00" for the ISO parser. Trimming has to
        // come first, since a blank at either end would otherwise turn into a T as well.
        if (v.typeId() == QMetaType::QString)
            dt = QDateTime::fromString(v.toString().trimmed().replace(' ', 'T'), Qt::ISODate);
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        return Value(engine::DateTime::fromQDateTime(dt));
    }
    default:
        // Type C and any letter without a case of its own end here. A width above 0 is the limit
        // for cutText(); with width 0 the limit is the text's own length, so nothing is cut.
        return Value(engine::cutText(v.toString(), f.width > 0 ? f.width : int(v.toString().size())));
    }
}

} // namespace

// The first attribute with the name wins, whatever its case. An empty result stands both for a
// missing attribute and for one without a value.
QString NamedConnection::attribute(const QString& key) const {
    for (const QString& part : connectString.split(';', Qt::SkipEmptyParts)) {
        // In "DBQ=C:\Verein\data10.mdb" the sign is at 3, so the value starts at 4. Later equal
        // signs stay part of the value; a piece without a sign, or with nothing before it, is
        // skipped.
        const qsizetype eq = part.indexOf('=');
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

// The table name goes into the statement unquoted and must therefore be a plain identifier. SELECT
// * lets the remote table have further columns in whatever order, because open_remote_view() finds
// the needed ones by name.
QString RemoteViewDef::remoteSql() const {
    return QStringLiteral("SELECT * FROM %1").arg(remoteTable);
}

// Does not check the folder itself; MakeConn_ACCESS_DATEN() runs checkedFolder() first. The three
// values go into one arg() call on purpose of order: they are filled in a single pass, so a "%1"
// inside a folder name stays as it is, which chained calls would not ensure.
NamedConnection connection_access_daten(const QString& data10Folder) {
    const QString folder = QDir::toNativeSeparators(data10Folder);
    return NamedConnection{
        QStringLiteral("ACCESS_DATEN"),
        QStringLiteral("DSN=%1;DBQ=%2;DefaultDir=%3;DriverId=25;FIL=MS Access;"
                       "MaxBufferSize=2048;PageTimeout=5;")
            .arg(kAccessDsnDaten, nativeJoin(folder, QStringLiteral("data10.mdb")), folder),
        {}};
}

// The file and the default directory lie in different subfolders: "C:\Verein" gives DBQ
// "C:\Verein\TMP\WKEXP.MDB" and DefaultDir "C:\Verein\WK". The name must match the source that
// exportView() sets, apart from case, or the export views find no connection.
NamedConnection connection_wkexport(const QString& data10Folder) {
    const QString folder = QDir::toNativeSeparators(data10Folder);
    return NamedConnection{QStringLiteral("WKExport"),
                           QStringLiteral("DSN=%1;DBQ=%2;DefaultDir=%3;FIL=MS Access;MaxBufferSize=2048;"
                                          "PageTimeout=5;")
                               .arg(kAccessDsnExport, nativeJoin(folder, QStringLiteral("TMP/WKEXP.MDB")),
                                    nativeJoin(folder, QStringLiteral("WK"))),
                           {}};
}

// Built at the first call and kept unchanged until the program ends, so the pointers that
// remote_view_definition() hands out stay valid and must not be deleted.
const std::vector<RemoteViewDef>& remote_view_definitions() {
    static const std::vector<RemoteViewDef> views = buildDefinitions();
    return views;
}

// Null for an unknown name; defineNamed() and defineExport() turn that into an error.
const RemoteViewDef* remote_view_definition(const QString& name) {
    for (const RemoteViewDef& v : remote_view_definitions())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// The result keeps the name a_conx whichever table is chosen, so storing it replaces the a_conx
// row stored before.
std::optional<RemoteViewDef> remote_view_a_conx(const QString& configTable) {
    static const QStringList tables = {"CONV", "CONK", "CONB", "CONL", "COND"};
    // "conk" is raised to CONK and found at index 1. A name outside the list gives no view, which
    // keeps other text out of the unquoted SQL of remoteSql().
    const int i = tables.indexOf(configTable.toUpper());
    if (i < 0)
        return std::nullopt;
    // Works on a copy, so the shared definition stays on CONL. The dereference relies on
    // buildDefinitions() containing a_conx; renaming it there would leave a null pointer here.
    RemoteViewDef view = *remote_view_definition(QStringLiteral("a_conx"));
    view.remoteTable = tables.at(i);
    return view;
}

// Field names stand here twice, in the select list and in the updatable fields, so a new column
// that is to be saved has to go into both.
engine::ViewDef view_vbrief() {
    engine::ViewDef v;
    v.name = QStringLiteral("vbrief");
    v.select =
        QStringLiteral("SELECT id, brief, vordruck, text, betreff, links, rechts, oben, unten, b_fstyle,"
                       " b_fsize, b_fname, t_fstyle, t_fsize, t_fname, printabs, printadr FROM briefe");
    // The parameter's name is paired with the condition it stands for: BriefNummer picks the
    // letter by its id.
    v.params = {{QStringLiteral("BriefNummer"), QStringLiteral("id = :BriefNummer")}};
    v.updatable = true;
    v.updateTable = QStringLiteral("briefe");
    // The id identifies the row to write back and is therefore selected but left out of the
    // updatable fields.
    v.keyFields = {QStringLiteral("id")};
    v.updatableFields = {"brief",   "vordruck", "text",     "betreff", "links",   "rechts",
                         "oben",    "unten",    "b_fstyle", "b_fsize", "b_fname", "t_fstyle",
                         "t_fsize", "t_fname",  "printabs", "printadr"};
    return v;
}

engine::ViewDef view_curkurzliste() {
    engine::ViewDef v;
    v.name = QStringLiteral("curkurzliste");
    // The joins are inner ones: a member without a row in mitglwk or mitgldz, or whose venr or dz
    // has no match, does not appear, and one with three matching mitgldz rows appears three times.
    // A field added here also belongs in the list that MakeView_CURKURZLISTE() checks.
    v.select = QStringLiteral(
        "SELECT mitgl.anrede, mitgl.fname, mitgl.vname, mitgl.zusatz1, mitgl.zusatz2, mitgl.\"straße\","
        " mitgl.land, mitgl.plz, mitgl.ort, mitgl.nation, mitgl.geboren, upper(mitgl.geschlecht) AS geschl,"
        " 'Gruppieren' AS groupfield, mitglwk.ak, mitglwk.passnr, mitglwk.freigabe, mitglwk.wkpass,"
        " mitglwk.klassenent, mitglwk.startber, mitglwk.passguelt, mitglwk.behindert, mitglwk.akwahl,"
        " mitglwk.wk_fern, mitglwk.wk_start, mitglwk.a_start_be, mitglwk.a_start_ak, mitglwk.wk_liga,"
        " mitglwk.wk_aktiv, lvve.kurzbez1, lvve.kurzbez2, lvve.sk, lvve.sb, mitgldz.venr, dz.dzbez, "
        "mitgldz.dz,"
        " mitgldz.dzfreigabe"
        " FROM mitgl JOIN mitglwk ON mitgl.mkqnr = mitglwk.mkqnr"
        " JOIN mitgldz ON mitglwk.mkqnr = mitgldz.mkqnr"
        " JOIN lvve ON lvve.venr = mitgldz.venr"
        " JOIN dz ON dz.dz = mitgldz.dz");
    v.updatable = false; // changes are not sent back
    return v;
}

Status MakeConn_ACCESS_DATEN(engine::Database& db, const QString& data10Folder, const QString& schema) {
    return defineConnection(db, schema, checkedFolder(data10Folder), &connection_access_daten);
}

Status MakeConn_WKEXPORT(engine::Database& db, const QString& data10Folder, const QString& schema) {
    return defineConnection(db, schema, checkedFolder(data10Folder), &connection_wkexport);
}

Status MakeView_RTBLVERSION(engine::Database& db, const QString& schema) {
    return defineNamed(db, schema, QStringLiteral("rtblversion"));
}
// This and the other r_exp_ functions need MakeConn_WKEXPORT() to have run on the same schema and
// the Access file to be reachable at that moment, because defining a view opens its source.
Status MakeView_R_EXP_AK(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_ak"), accessDriver);
}
Status MakeView_R_EXP_DZ(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_dz"), accessDriver);
}
Status MakeView_R_EXP_VE(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_ve"), accessDriver);
}
Status MakeView_R_EXP_MI(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_mi"), accessDriver);
}
Status MakeView_R_EXP_MIDZ(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_midz"), accessDriver);
}
Status MakeView_R_EXP_INFO(engine::Database& db, const QString& schema, const QString& accessDriver) {
    return defineExport(db, schema, QStringLiteral("r_exp_info"), accessDriver);
}
// Stores the variant on the table CONL. For another configuration table, remote_view_a_conx()
// gives the definition and store_remote_view() saves it, without the test of the source.
Status MakeView_A_CONX(engine::Database& db, const QString& schema) {
    return defineNamed(db, schema, QStringLiteral("a_conx"));
}

Status MakeView_VBRIEF(engine::Database& db, const QString& schema) {
    // Checked first so that the error names the missing table.
    if (!db.hasTable(schema, QStringLiteral("briefe")))
        return EngineError{
            engine::ErrNotFound,
            QStringLiteral("Die Ansicht vbrief kann nicht angelegt werden: die Tabelle briefe fehlt."),
            schema};
    return db.createView(schema, view_vbrief());
}

Status MakeView_CURKURZLISTE(engine::Database& db, const QString& schema) {
    // Every field the view selects must be in the table layouts of this container.
    static const std::vector<std::pair<QString, QStringList>> selected = {
        {"mitgl",
         {"mkqnr", "anrede", "fname", "vname", "zusatz1", "zusatz2", "straße", "land", "plz", "ort", "nation",
          "geboren", "geschlecht"}},
        {"mitglwk",
         {"mkqnr", "ak", "passnr", "freigabe", "wkpass", "klassenent", "startber", "passguelt", "behindert",
          "akwahl", "wk_fern", "wk_start", "a_start_be", "a_start_ak", "wk_liga", "wk_aktiv"}},
        {"lvve", {"venr", "kurzbez1", "kurzbez2", "sk", "sb"}},
        {"mitgldz", {"mkqnr", "venr", "dz", "dzfreigabe"}},
        {"dz", {"dz", "dzbez"}},
    };
    // Gaps are collected before anything is reported, so one message names them together, for
    // example "mitglwk, dz.dzbez".
    QStringList missing;
    for (const auto& [table, fields] : selected) {
        // A missing table is listed by its name alone; its fields are skipped, as they would just
        // repeat the same gap.
        if (!db.hasTable(schema, table)) {
            missing << table;
            continue;
        }
        for (const QString& field : fields)
            if (!db.hasField(schema, table, field))
                missing << table + '.' + field;
    }
    if (!missing.isEmpty())
        return EngineError{engine::ErrNotFound,
                           QStringLiteral("Die Ansicht curkurzliste kann nicht angelegt werden, es fehlt: %1")
                               .arg(missing.join(QStringLiteral(", "))),
                           schema};
    return db.createView(schema, view_curkurzliste());
}

// Storing a name again replaces its row. In SQLite that means a delete and a new insert, so the
// entry moves to the end of connection_names(), which sorts by rowid.
Status store_connection(engine::Database& db, const QString& schema, const NamedConnection& c) {
    if (Status s = ensureCatalogue(db, schema); !s)
        return s;
    return db.exec(QStringLiteral("INSERT OR REPLACE INTO %1(name, connstring, settings) VALUES (?, ?, ?)")
                       .arg(engine::qualified(schema, kConnectionsTable)),
                   {Value(c.name), Value(c.connectString), Value(settingsJson(c.settings))});
}

Status store_remote_view(engine::Database& db, const QString& schema, const RemoteViewDef& v) {
    if (Status s = ensureCatalogue(db, schema); !s)
        return s;
    // The remotesql column is written but not read back: stored_remote_view() rebuilds the
    // statement from remotetable. The order of the values must follow the column list.
    return db.exec(
        QStringLiteral("INSERT OR REPLACE INTO %1(name, sourcekind, source, remotetable, remotesql,"
                       " sendupdates, keyfield, fields) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(engine::qualified(schema, kRemoteViewsTable)),
        {Value(v.name.toLower()),
         Value(v.sourceKind == RemoteSource::Connection ? "connection" : "datasource"), Value(v.source),
         Value(v.remoteTable), Value(v.remoteSql()), Value(v.sendUpdates), Value(v.keyField),
         Value(fieldsJson(v.fields))});
}

// Deleting a view that is not stored succeeds, whether the table or just the row is missing. The
// case of the name does not matter, because the column compares without it.
Status delete_remote_view(engine::Database& db, const QString& schema, const QString& name) {
    if (!db.hasTable(schema, kRemoteViewsTable))
        return Status::success();
    return db.exec(
        QStringLiteral("DELETE FROM %1 WHERE name = ?").arg(engine::qualified(schema, kRemoteViewsTable)),
        {Value(name)});
}

namespace {

// A missing table means that nothing was stored yet and gives an empty list, not an error. The
// order is that of storing.
engine::Result<QStringList> names(const engine::Database& db, const QString& schema, const QString& table) {
    if (!db.hasTable(schema, table))
        return QStringList{};
    auto rows =
        db.query(QStringLiteral("SELECT name FROM %1 ORDER BY rowid").arg(engine::qualified(schema, table)));
    if (!rows)
        return rows.error();
    QStringList out;
    for (const engine::Row& r : *rows)
        out << r[0].toText();
    return out;
}

} // namespace

engine::Result<QStringList> connection_names(const engine::Database& db, const QString& schema) {
    return names(db, schema, kConnectionsTable);
}

engine::Result<QStringList> remote_view_names(const engine::Database& db, const QString& schema) {
    return names(db, schema, kRemoteViewsTable);
}

engine::Result<NamedConnection> stored_connection(const engine::Database& db, const QString& schema,
                                                  const QString& name) {
    // Prepared up front because two cases share it: no catalogue table and no row of that name. A
    // failing query reports its own error instead.
    const EngineError missing{engine::ErrNotFound,
                              QStringLiteral("Die Verbindung %1 ist nicht angelegt.").arg(name), schema};
    if (!db.hasTable(schema, kConnectionsTable))
        return missing;
    auto rows = db.query(QStringLiteral("SELECT name, connstring, settings FROM %1 WHERE name = ?")
                             .arg(engine::qualified(schema, kConnectionsTable)),
                         {Value(name)});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return missing;
    // The name is the primary key, so there is at most one row. The indexes follow the column
    // order of the SELECT.
    const engine::Row& r = rows->front();
    return NamedConnection{r[0].toText(), r[1].toText(), settingsFromJson(r[2].toText())};
}

engine::Result<RemoteViewDef> stored_remote_view(const engine::Database& db, const QString& schema,
                                                 const QString& name) {
    const EngineError missing{engine::ErrNotFound,
                              QStringLiteral("Die Ansicht %1 ist nicht angelegt.").arg(name), schema};
    if (!db.hasTable(schema, kRemoteViewsTable))
        return missing;
    auto rows = db.query(QStringLiteral("SELECT name, sourcekind, source, remotetable, sendupdates, keyfield,"
                                        " fields FROM %1 WHERE name = ?")
                             .arg(engine::qualified(schema, kRemoteViewsTable)),
                         {Value(name)});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return missing;
    const engine::Row& r = rows->front();
    RemoteViewDef v;
    v.name = r[0].toText();
    // Text other than "connection" is read as a data source. The word must stay the same as the
    // one store_remote_view() writes.
    v.sourceKind =
        r[1].toText() == QLatin1String("connection") ? RemoteSource::Connection : RemoteSource::DataSource;
    v.source = r[2].toText();
    v.remoteTable = r[3].toText();
    v.sendUpdates = r[4].toBool();
    v.keyField = r[5].toText();
    v.fields = fieldsFromJson(r[6].toText());
    return v;
}

engine::Result<RemoteRows> open_remote_view(const engine::Database& db, const QString& schema,
                                            const QString& name, const QString& accessDriver) {
    // Works on stored views alone: a built-in definition that was not stored in this schema gives
    // ErrNotFound.
    auto view = stored_remote_view(db, schema, name);
    if (!view)
        return view.error();
    auto connection = openSource(db, schema, *view, accessDriver);
    if (!connection)
        return connection.error();
    auto result = connection->query(view->remoteSql());
    if (!result)
        return odbcFailure(result.error());

    // The position of each field's column is looked up once, before the rows are read. One missing
    // column fails the whole call, so a caller gets no rows with gaps.
    std::vector<int> columns;
    for (const RemoteField& f : view->fields) {
        const int i = result->columnIndex(f.column);
        if (i < 0)
            return EngineError{engine::ErrNotFound,
                               QStringLiteral("Die Spalte %1 fehlt in der Tabelle %2 der Ansicht %3.")
                                   .arg(f.column, view->remoteTable, view->name),
                               view->source};
        columns.push_back(i);
    }
    // The result holds converted copies of the whole table and needs no open connection
    // afterwards. Value i of a row belongs to out.fields[i].
    RemoteRows out;
    out.fields = view->fields;
    out.rows.reserve(result->rows.size());
    for (const auto& row : result->rows) {
        std::vector<Value> values;
        values.reserve(columns.size());
        // `columns` and the view's fields run in step. If two fields lie in result columns 2 and
        // 0, the new row holds row[2] and then row[0], each converted by its own field's type.
        for (size_t i = 0; i < columns.size(); ++i)
            values.push_back(convert(row[size_t(columns[i])], view->fields[i]));
        out.rows.push_back(std::move(values));
    }
    return out;
}

} // namespace datastore
