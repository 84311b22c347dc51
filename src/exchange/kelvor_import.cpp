/*
 * Takes settings from a KELVOR.INI into the `user` row of the current area. kelvor_location
 * derives the file and section from the database path, small converters turn the texts into
 * values, and one UPDATE writes them. ImportFromKELVOR returns false before touching the database
 * when the path, file, application object or section is missing.
 */
#include "exchange/kelvor_import.h"

#include "app/app.h"
#include "engine/Sql.h"
#include "engine/Value.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

namespace exchange {

namespace {

// Stands for "no usable number": GetVeNrFromHexValue returns it, and ImportFromKELVOR then leaves
// o_venr as it is.
const QString kVeNrUnbekannt = QStringLiteral("0000");

// The decimal number a text begins with (blanks skipped, a sign allowed); 0 when there is none.
double leadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

// Looks one folder above the database's own: "C:\A\DB01\x.dat" gives "C:/A/KELVOR.INI" and section
// "SYSEINSTELLUNG01", from the folder's last two characters. A path with too few separators gives
// an empty location.
KelvorLocation kelvor_location(const QString& databasePath) {
    QString path = databasePath.trimmed();
    path.replace(u'\\', u'/');
    const qsizetype last = path.lastIndexOf(u'/');
    if (last <= 0)
        return {};
    const qsizetype above = path.lastIndexOf(u'/', last - 1);
    if (above < 0)
        return {};
    const QString folder = path.mid(above + 1, last - above - 1);
    return {path.left(above + 1) + QStringLiteral("KELVOR.INI"),
            QStringLiteral("SYSEINSTELLUNG") + folder.right(2)};
}

// Judges by the leading number: "1" and "-1" are true, while "0", blank text and text without a
// number are false.
bool JaNeinToLogisch(const QString& text) {
    if (text.trimmed().isEmpty())
        return false;
    return leadingNumber(text) != 0.0;
}

// Accepts two hex characters that encode an ASCII digit, such as "37" for '7'; otherwise the
// result is a null QChar.
QChar veNrDigit(QStringView pair) {
    bool ok = false;
    const uint byte = pair.toString().toUInt(&ok, 16);
    if (!ok || pair.size() != 2 || byte < '0' || byte > '9')
        return {};
    return QChar(char16_t(byte));
}

// Decodes pair by pair: "31323334" becomes "1234". Pairs that are no digit are skipped, and fewer
// than four digits in total give "0000".
QString GetVeNrFromHexValue(const QString& text) {
    if (text.trimmed().isEmpty())
        return kVeNrUnbekannt;
    QString digits;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2)
        if (const QChar d = veNrDigit(QStringView(text).mid(i, 2)); !d.isNull())
            digits += d;
    return digits.size() < 4 ? kVeNrUnbekannt : digits;
}

bool ImportFromKELVOR(const QString& databasePath) {
    if (databasePath.trimmed().isEmpty())
        return false;
    const KelvorLocation where = kelvor_location(databasePath);
    if (where.file.isEmpty())
        return false;
    const platform::IniFile ini(where.file);
    if (!ini.exists())
        return false;
    if (!app::hasOApp())
        return false;
    // A file without the folder's section holds no settings of this database.
    if (!ini.sections().contains(where.section, Qt::CaseInsensitive))
        return false;
    app::App& app = app::oApp();
    // A missing key reads as empty text, which the conversions below turn into 0, an empty date or
    // "0000".
    auto read = [&](const char* key) {
        return app.readini(where.section, QString::fromLatin1(key), ini.actualPath()).value_or(QString());
    };
    const QString nutzung = read("Nutzung");
    const QString venr = GetVeNrFromHexValue(read("NutzerNr"));
    const int kqnr = JaNeinToLogisch(read("KQMitgliedsNr")) ? 1 : 0;
    const int bkopf = JaNeinToLogisch(read("Briefkopf")) ? 1 : 0;
    const engine::Date abgldat =
        engine::Date::parseGerman(read("Abgleichdatum").trimmed()).value_or(engine::Date::empty());
    const QString plz = read("StandardPLZ");
    const int fibu = int(leadingNumber(read("FibuArt")));

    QString set =
        QStringLiteral("o_nutzer = ?, o_kqnr = ?, o_bkopf = ?, o_abgldat = ?, o_plz = ?, o_fibu = ?");
    // The values must follow the order of the placeholders: the six fixed columns, then o_venr if
    // it is set, and the area id last for the WHERE clause.
    std::vector<engine::Value> params{engine::cutText(nutzung, 2), kqnr, bkopf, abgldat,
                                      engine::cutText(plz, 5),     fibu};
    if (venr != kVeNrUnbekannt) {
        set += QStringLiteral(", o_venr = ?");
        params.emplace_back(engine::cutText(venr, 4));
    }
    params.emplace_back(app.aktbereich);
    const engine::Status s =
        app.db().exec(QStringLiteral("UPDATE %1 SET %2 WHERE o_bid = ?")
                          .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user")), set),
                      params);
    return s.ok();
}

} // namespace exchange
