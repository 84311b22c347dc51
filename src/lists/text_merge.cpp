/*
 * Turns a letter's RTF into literal pieces and column numbers, fetches the marked members and
 * produces one letter per member row. The table kFields holds the steps together: bindTemplate()
 * stores a placeholder's index in it, mergeRows() selects the columns in the same order, and
 * fill() applies the index to the row. One bound template can be filled for many rows.
 */
#include "lists/text_merge.h"

#include "engine/Date.h"
#include "engine/Money.h"
#include "engine/Sql.h"
#include "forms/money_picture.h"
#include "lists/frm_sbsort.h"
#include "platform/RtfCodec.h"

namespace lists {

namespace {

enum class Kind { Text, Date, Money };

struct Field {
    const char* placeholder; // lower case
    const char* column;
    Kind kind;
};

// In the order of the query's columns; the sender line comes last.
const Field kFields[] = {{"anrede", "anrede", Kind::Text},    {"vorname", "vname", Kind::Text},
                         {"name", "fname", Kind::Text},       {"zusatz", "zusatz1", Kind::Text},
                         {"strasse", "straße", Kind::Text},   {"land", "land", Kind::Text},
                         {"plz", "plz", Kind::Text},          {"ort", "ort", Kind::Text},
                         {"geboren", "geboren", Kind::Date},  {"eingetreten", "eintritt", Kind::Date},
                         {"beitrag", "beitrag", Kind::Money}, {"betrag1", "betrag1", Kind::Money},
                         {"betrag2", "betrag2", Kind::Money}, {"betrag3", "betrag3", Kind::Money},
                         {"betrag4", "betrag4", Kind::Money}, {"betrag5", "betrag5", Kind::Money}};
constexpr int kFieldCount = int(std::size(kFields));
// The sender line sits one past the table, at index 16 after the fields 0 to 15. It is a valid
// index into a row of mergeRows() but not into kFields.
constexpr int kAbsenderColumn = kFieldCount;

// The name has to match as a whole apart from case; blanks around it make it unknown and give -1.
int columnOf(const QString& name) {
    const QString wanted = name.toLower();
    if (wanted == QLatin1String("absender"))
        return kAbsenderColumn;
    if (wanted == QLatin1String("eintritt"))
        return columnOf(QStringLiteral("eingetreten"));
    for (int i = 0; i < kFieldCount; ++i)
        if (wanted == QLatin1String(kFields[i].placeholder))
            return i;
    return -1;
}

QString valueText(const engine::Value& v, int column) {
    if (v.isNull())
        return QString();
    // Must be tested before the switch, because the sender's index lies outside kFields.
    if (column == kAbsenderColumn)
        return v.toText().trimmed();
    switch (kFields[column].kind) {
    case Kind::Date:
        // A stored text that cannot be read as a date is treated like the empty date instead of
        // failing the letter.
        return engine::Date::fromStorage(v.toText()).value_or(engine::Date::empty()).toGerman();
    case Kind::Money:
        return forms::moneyPicture(engine::Money::fromUnits(v.toInt()));
    case Kind::Text:
        break;
    }
    return v.toText().trimmed();
}

} // namespace

std::variant<MergeTemplate, QString> bindTemplate(const QByteArray& rtf) {
    MergeTemplate t;
    qsizetype from = 0;
    QByteArray literal;
    while (true) {
        const qsizetype open = rtf.indexOf("<<", from);
        const qsizetype close = open < 0 ? -1 : rtf.indexOf(">>", open + 2);
        // An opening mark that is never closed is no placeholder: the rest of the letter stays
        // literal text.
        if (close < 0) {
            literal += rtf.mid(from);
            break;
        }
        const QByteArray name = rtf.mid(open + 2, close - open - 2);
        const int column = columnOf(QString::fromLatin1(name));
        // The first unknown name ends the binding and is returned with its angle brackets. RTF
        // control words between the marks count as part of the name, so a placeholder with
        // formatting inside it ends here too.
        if (column < 0)
            return QString::fromLatin1("<<" + name + ">>");
        literal += rtf.mid(from, open - from);
        // Each piece is the text before a placeholder plus its column: "Dear <<Name>>!" gives
        // "Dear " with column 2, and after the loop "!" with -1.
        t.pieces.push_back({literal, column});
        literal.clear();
        from = close + 2;
    }
    t.pieces.push_back({literal, -1});
    return t;
}

engine::Result<std::vector<engine::Row>> mergeRows(const engine::Database& db, const QString& sortString,
                                                   const QString& absender) {
    QStringList columns;
    // The column names include "straße", so the table's literals have to reach fromUtf8() as
    // UTF-8.
    for (const Field& f : kFields)
        columns << engine::quoteIdent(QString::fromUtf8(f.column));
    const auto order = sortColumns(sortString);
    QStringList orderBy;
    for (const QString& c : order.value_or(QStringList{QStringLiteral("fname"), QStringLiteral("vname")}))
        orderBy << engine::quoteIdent(c) + QStringLiteral(" COLLATE UNIQWT");
    // The key as last criterion gives members with equal sort values a fixed order from run to
    // run.
    orderBy << QStringLiteral("mid");
    return db.query(QStringLiteral("SELECT %1, ? AS absender FROM %2 WHERE markiert = 1 ORDER BY %3")
                        .arg(columns.join(QStringLiteral(", ")),
                             engine::qualified(engine::kAreaSchema, QStringLiteral("mitgl")),
                             orderBy.join(QStringLiteral(", "))),
                    {engine::Value(absender)});
}

QByteArray fill(const MergeTemplate& letter, const engine::Row& member) {
    QByteArray out;
    for (const MergeTemplate::Piece& p : letter.pieces) {
        // The literal is RTF source already and goes out unchanged; escaping it as well would turn
        // the letter's formatting into visible text.
        out += p.literal;
        if (p.column >= 0)
            out += platform::rtf::escapeText(valueText(member[size_t(p.column)], p.column));
    }
    return out;
}

} // namespace lists
