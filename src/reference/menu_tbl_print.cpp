/*
 * Prints a reference table as a list of label and value lines, one block of lines per table row.
 * fillPrinttbl picks the list definition by number and reads the table through a Source, either
 * the session's open cursor or a plain query, and writeBlocks turns each row into lines of the
 * temporary table printtbl. menu_tbl_print then opens those lines as a cursor in the shared
 * session, hands it to the report preview, and afterwards closes what it opened and selects the
 * earlier alias again. The fill has to come before the query, because it creates the table the
 * query reads.
 */
#include "reference/menu_tbl_print.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "forms/list_output.h"
#include "forms/report_direct.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QApplication>

#include <algorithm>
#include <variant>
#include <vector>

namespace reference {

using engine::Cursor;
using engine::Value;

namespace {

// Session alias of the cursor on the lines, and the name of the temporary table they stand in.
// While the alias is open, a list counts as being shown.
const QString kPrinttbl = QStringLiteral("printtbl");

// How a line's value is made from the row.
enum class Make {
    Field,     // text as stored, numbers as digits, logical as "Ja"/"Nein"
    Composed,  // trimmed parts and literals; empty when a part is null
    Hyphens,   // a separator: 30 hyphens
    Club,      // venr " - " kurzbez1 " " kurzbez2, kurzbez2 alone without kurzbez1
    Discipline // the code laid out as "1.10", " - ", dzbez
};

// A part of a composed value: a field, or a literal when `literal` is set.
struct Part {
    // UTF-8 from a string literal, so nothing has to own it; names such as "straße" need the
    // fromUtf8 decoding wherever they are used.
    const char* text;
    bool literal = false;
};
Part F(const char* field) {
    return {field, false};
}
Part L(const char* text) {
    return {text, true};
}

// One printed line of a block. `gruppe` is written to printtbl unchanged; in the lists below the
// first line of a block has 1 and the others 0.
struct Line {
    const char* label;
    Make make;
    std::vector<Part> parts; // Field: one field
    int gruppe = 0;
};

// `kennung` names the field whose value is repeated on each line of a block. It has the table's
// own name except for lvve, where it is venr.
struct ListDef {
    const char* table;
    const char* kennung;
    std::vector<Line> lines;
};

Line field(const char* label, const char* f) {
    return {label, Make::Field, {F(f)}, 0};
}
Line hyphens(const char* label) {
    return {label, Make::Hyphens, {}, 0};
}

// The position is the list number callers pass, counted from 1: 1 is ak, 6 is lvve, 7 is vb. A
// list inserted in between would shift the numbers of those after it. Built on the first call and
// kept, so pointers to its lines stay valid.
const std::vector<ListDef>& lists() {
    static const std::vector<ListDef> all = {
        {"ak",
         "ak",
         {{"Altersklasse", Make::Composed, {F("ak"), L(" - "), F("akbez")}, 1},
          field("Geschlecht", "akgesch"),
          field("Hauptgruppe", "akhg"),
          field("Altersuntergrenze", "akug"),
          field("Altersobergrenze", "akog"),
          field("Ersatzklasse 1 (SpO)", "ake"),
          field("Ersatzklasse 2 (SpO)", "ake1"),
          field("Ersatzklasse 3 (SpO)", "ake2")}},
        {"as",
         "as",
         {{"Altersstufe", Make::Composed, {F("as"), L(" - "), F("asbez")}, 1},
          field("Altersuntergrenze", "asug"),
          field("Altersobergrenze", "asog")}},
        {"dz",
         "dz",
         {{"Disziplin", Make::Discipline, {F("dz"), F("dzbez")}, 1},
          field("Zusatzbezeichnung", "dzzus"),
          field("Kurzbezeichnung", "dzkurz"),
          field("Kennung", "dzkenn"),
          field("Ausgabe auf WK-Pass", "dzpass"),
          field("Wettkampfdisziplin (SpO)", "dzwk")}},
        {"plz",
         "plz",
         {{"Ort", Make::Composed, {F("la"), L(" - "), F("plz"), L(" "), F("plzort")}, 1},
          field("Bereich", "plzbereich")}},
        {"eh",
         "eh",
         {{"Ehrung", Make::Field, {F("ehbez")}, 1},
          field("Ausgesprochen durch", "vb"),
          field("Nach Jahren", "ehjahr"),
          field("Urkundentext", "ehukbez")}},
        {"lvve",
         "venr",
         {{"Verein", Make::Club, {F("venr"), F("kurzbez1"), F("kurzbez2")}, 1},
          field("Vereinsname", "langbez"),
          field("Vereinsort", "vereinsort"),
          hyphens("Ansprechpartner"),
          field("Anrede", "anrede"),
          field("Titel", "titel"),
          field("Vorname", "vname"),
          field("Familienname", "fname"),
          hyphens("Adresse"),
          field("Straße", "straße"),
          {"Ort", Make::Composed, {F("plz"), L(" "), F("ort")}, 0},
          field("Schützenbezirk", "sb"),
          field("Schützenkreis", "sk")}},
        {"vb",
         "vb",
         {{"Verband", Make::Composed, {F("vb"), L(" - "), F("vbbez")}, 1},
          field("Zusatz 1", "vbzusatz1"),
          field("Zusatz 2", "vbzusatz2"),
          field("Straße", "vbstrasse"),
          {"Ort", Make::Composed, {F("la"), L(" "), F("plz"), L(" "), F("ort")}, 0},
          field("Telefon", "telefon1"),
          field("Telefon", "telefon2"),
          field("Fax", "fax"),
          field("Fax", "fax2"),
          field("eMail", "email"),
          field("Internet", "internet"),
          hyphens("1. Ansprechpartner"),
          field("Funktion/Position", "ap1_titel"),
          field("Name", "ap1_name"),
          field("Durchwahl", "ap1_durchw"),
          field("email", "ap1_email"),
          hyphens("2. Ansprechpartner"),
          field("Funktion/Position", "ap2_titel"),
          field("Name", "ap2_name"),
          field("Durchwahl", "ap2_durchw"),
          field("email", "ap2_email"),
          hyphens("3. Ansprechpartner"),
          field("Funktion/Position", "ap3_titel"),
          field("Name", "ap3_name"),
          field("Durchwahl", "ap3_durchw"),
          field("email", "ap3_email")}},
    };
    return all;
}

// A value as a line shows it: text as stored, numbers as digits, logical values as Ja / Nein.
QString shown(const engine::FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.type) {
    case engine::FieldType::Logical:
        return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case engine::FieldType::Integer:
        return QString::number(v.toInt());
    case engine::FieldType::Numeric:
        // With two decimals 3.5 becomes "3.50"; without decimals the value goes through an
        // integer, so no decimal point appears.
        return f.decimals == 0 ? QString::number(v.toInt()) : QString::number(v.toDouble(), 'f', f.decimals);
    default:
        return v.toText();
    }
}

// A line's field positions resolved against the source's layout once.
struct Resolved {
    const Line* line;
    // Runs parallel to `parts`, so fields[i] belongs to parts[i]. A field the layout does not have
    // is -1 too.
    std::vector<int> fields; // per part: field index, -1 for a literal
};

// The rows of a source, one after the other, with the values of the current one (each read once).
class Source {
public:
    // Only a reference to the layout is kept, so the layout must outlive the source.
    explicit Source(const engine::TableDef& def)
        : def_(def), values_(def.fields.size()), read_(def.fields.size()) {}
    virtual ~Source() = default;
    bool next() {
        // Forget the last row's values before moving on; otherwise value() would hand them out
        // again for the new row.
        std::fill(read_.begin(), read_.end(), char(0));
        return advance();
    }
    // Reads a field on first use and keeps it until next(), as a line may test a field for null
    // and then use it. The index must not be -1; callers check that first.
    const Value& value(int field) const {
        if (!read_[size_t(field)]) {
            values_[size_t(field)] = fetch(field);
            read_[size_t(field)] = 1;
        }
        return values_[size_t(field)];
    }
    const engine::TableDef& layout() const { return def_; }
    // Trimmed for joining with other parts; asStored() keeps the blanks for lines made of a single
    // field.
    QString part(int field) const { return shown(def_.fields[size_t(field)], value(field)).trimmed(); }
    bool isNull(int field) const { return value(field).isNull(); }
    QString asStored(int field) const { return shown(def_.fields[size_t(field)], value(field)); }

protected:
    virtual bool advance() = 0;
    virtual Value fetch(int field) const = 0;

private:
    const engine::TableDef& def_;
    mutable std::vector<Value> values_;
    mutable std::vector<char> read_;
};

// The rows of an open cursor in its order and filter, read where they stand in its list (the
// pointer does not move); rows marked deleted are skipped.
class CursorRows : public Source {
public:
    explicit CursorRows(const Cursor& c) : Source(c.layout()), c_(c) {}
    bool advance() override {
        // Starts at -1, so the first call looks at position 0. A position whose row is marked
        // deleted is passed over.
        while (++position_ < c_.size())
            if (!c_.isDeletedAt(position_))
                return true;
        return false;
    }
    Value fetch(int field) const override { return c_.valueAt(position_, field); }

private:
    const Cursor& c_;
    int position_ = -1;
};

// The stored rows of a table in stored order (rows marked deleted are not among them).
class StoredRows : public Source {
public:
    StoredRows(const engine::TableDef& def, engine::Statement& st) : Source(def), st_(st) {}
    // A failed step ends the rows just as the last row does. The error is kept, and the caller has
    // to ask failed() after the loop to tell the two apart.
    bool advance() override {
        auto more = st_.step();
        if (!more.ok())
            failed_ = more.status();
        return more.ok() && *more;
    }
    // The layout index serves as the column number, so the query must select the fields in layout
    // order.
    Value fetch(int field) const override { return st_.column(field, layout().fields[size_t(field)]); }
    engine::Status failed() const { return failed_; }

private:
    engine::Statement& st_;
    engine::Status failed_;
};

// Makes the value of one line from the current row. A field missing from the layout gives the same
// empty text as a null, so a table without that field still prints its label.
QString valueOf(const Resolved& r, const Source& row) {
    const Line& line = *r.line;
    switch (line.make) {
    case Make::Field:
        return r.fields[0] < 0 ? QString() : row.asStored(r.fields[0]);
    case Make::Hyphens:
        return QString(30, u'-');
    case Make::Composed: {
        QString out;
        for (size_t i = 0; i < line.parts.size(); ++i) {
            if (line.parts[i].literal) {
                out += QString::fromUtf8(line.parts[i].text);
                continue;
            }
            // One null part empties the whole value, so no dangling separators are printed: with
            // la "BY", plz "80331" and plzort null the line stays empty instead of showing "BY -
            // 80331 ".
            if (r.fields[i] < 0 || row.isNull(r.fields[i]))
                return {};
            out += row.part(r.fields[i]);
        }
        return out;
    }
    case Make::Club: {
        const int venr = r.fields[0], k1 = r.fields[1], k2 = r.fields[2];
        if (venr < 0 || k2 < 0 || row.isNull(venr) || row.isNull(k2))
            return {};
        // With venr 12, kurzbez1 "SV" and kurzbez2 "Tell" the line reads "12 - SV Tell"; with
        // kurzbez1 null it reads "12 - Tell".
        const QString name = k1 < 0 || row.isNull(k1) ? row.part(k2) : row.part(k1) + u' ' + row.part(k2);
        return row.part(venr) + QStringLiteral(" - ") + name;
    }
    case Make::Discipline: {
        // The code's first character, ".", then the rest: 110 gives 1.10, 1101 gives 1.101.
        const int dz = r.fields[0], bez = r.fields[1];
        if (dz < 0 || bez < 0 || row.isNull(dz) || row.isNull(bez))
            return {};
        const QString code = row.part(dz);
        const QString laid = code.isEmpty() ? QString() : code.left(1) + u'.' + code.mid(1);
        return laid + QStringLiteral(" - ") + row.part(bez);
    }
    }
    return {};
}

// The temporary table outlasts a single print, so it is created only if absent and then emptied of
// the previous list. The temp. prefix keeps the delete away from a table of the same name in
// another schema.
engine::Status makePrinttbl(engine::Database& db) {
    engine::Status s = db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS printtbl "
                                              "(kennung TEXT, bezeichng TEXT, wert TEXT, gruppe INTEGER)"));
    return s ? db.exec(QStringLiteral("DELETE FROM temp.printtbl")) : s;
}

// Appends one block per source row to printtbl. Field positions, labels and the statement are
// prepared once; per row only the key and the values change. All rows share one transaction,
// committed after the last one, and an error returns before that commit.
engine::Status writeBlocks(engine::Database& db, Source& row, const ListDef& list) {
    const engine::TableDef& source = row.layout();
    std::vector<Resolved> lines;
    std::vector<Value> labels;
    for (const Line& line : list.lines) {
        labels.emplace_back(QString::fromUtf8(line.label));
        Resolved r{&line, {}};
        // A literal and an unknown field both get -1; valueOf looks at `literal` first to tell
        // them apart.
        for (const Part& p : line.parts)
            r.fields.push_back(p.literal ? -1 : source.fieldIndex(QString::fromUtf8(p.text)));
        lines.push_back(std::move(r));
    }
    const int key = source.fieldIndex(QString::fromUtf8(list.kennung));
    // One statement writes a whole block.
    QStringList tuples;
    // ?1 is the block's key, then label, value and kind of each line.
    for (size_t i = 0; i < lines.size(); ++i)
        tuples << QStringLiteral("(?1, ?%1, ?%2, ?%3)").arg(2 + 3 * i).arg(3 + 3 * i).arg(4 + 3 * i);
    auto insert =
        db.prepare(QStringLiteral("INSERT INTO temp.printtbl (kennung, bezeichng, wert, gruppe) VALUES ") +
                   tuples.join(QStringLiteral(", ")));
    if (!insert.ok())
        return insert.status();
    engine::Statement& st = *insert;
    engine::Transaction t(db);
    if (engine::Status s = t.begun(); !s)
        return s;
    // Label and kind of each line are the same in every block: bound once.
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line i owns the parameters 2+3i (label), 3+3i (value) and 4+3i (gruppe), after ?1 for
        // the key. The ak list with its 8 lines therefore ends at ?25.
        engine::Status b = st.bind(int(i) * 3 + 2, labels[i]);
        if (b)
            b = st.bind(int(i) * 3 + 4, Value(int64_t(lines[i].line->gruppe)));
        if (!b)
            return b;
    }
    while (row.next()) {
        // The key is stored as the same text a line would show, so a numeric venr of 12 becomes
        // "12".
        const Value kennung(key < 0 ? QString() : row.asStored(key));
        // The statement has to be rewound before it takes new values for the next run. The labels
        // and kinds bound above must survive this, as they are not bound again.
        st.rewind();
        engine::Status w = st.bind(1, kennung);
        // The loop stops at the first failed bind, and the run is then skipped as well.
        for (size_t i = 0; w && i < lines.size(); ++i)
            w = st.bind(int(i) * 3 + 3, Value(valueOf(lines[i], row)));
        if (w)
            w = st.run();
        if (!w)
            return w;
    }
    return t.commit();
}

} // namespace

// Refills printtbl with list number `list`. An open table is read through the session's cursor, so
// the print follows the order and filter the user sees; a table that is not open is read directly,
// without opening it in the session.
engine::Status fillPrinttbl(engine::DataSession& session, int list) {
    engine::Database& db = session.database();
    if (engine::Status s = makePrinttbl(db); !s)
        return s;
    // The table already exists and is empty here, so an unknown number succeeds with a list of no
    // lines, and the query on printtbl still works.
    if (list < 1 || list > int(lists().size()))
        return {};
    const ListDef& def = lists()[size_t(list - 1)];
    const QString table = QString::fromUtf8(def.table);
    if (Cursor* open = session.cursor(table)) {
        // Read in the session's order and filter; then back on the row it stood on (its first
        // row when it stood after its last one).
        const bool atEnd = open->eof() || open->bof();
        // Noted before anything else touches the cursor, as the way back to the user's row.
        const int64_t row = open->recNo();
        (void)session.select(table);
        CursorRows rows(*open);
        engine::Status s = writeBlocks(db, rows, def);
        // If the noted row can no longer be reached, the cursor goes to the first row. Only the
        // result of the writing is returned; a failed move back does not make the print fail.
        const engine::Status back = atEnd ? open->goTop() : open->goTo(row);
        if (!back)
            (void)open->goTop();
        return s;
    }
    // Not open: the table in its stored order, read once from start to end.
    auto layout = db.tableDef(engine::kAreaSchema, table);
    if (!layout.ok())
        return layout.status();
    // Naming the columns one by one in layout order, instead of using *, is what lets StoredRows
    // fetch by layout index.
    QStringList fields;
    for (const engine::FieldDef& f : layout->fields)
        fields << engine::quoteIdent(f.name);
    auto read = db.prepare(
        QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
            .arg(fields.join(QStringLiteral(", ")), engine::kAreaSchema, engine::quoteIdent(layout->name)));
    if (!read.ok())
        return read.status();
    StoredRows rows(*layout, *read);
    engine::Status s = writeBlocks(db, rows, def);
    // To writeBlocks a read error looks like the end of the table, so a successful write still has
    // to be checked for one.
    return s ? rows.failed() : s;
}

// Fills printtbl, shows it in the report preview and puts the session back. Returns what the
// preview returned, and false when the list was refused or a step before it failed. Errors are
// collected in `s` and shown once, after which the clean-up runs in either case.
bool menu_tbl_print(int list) {
    engine::DataSession& session = app::oApp().datasession();
    // Filling again would empty printtbl underneath the list that still uses it.
    if (session.isOpen(kPrinttbl)) {
        ui::messageBox(QStringLiteral("Aktuelle Liste muss geschlossen werden."),
                       QStringLiteral("Liste Drucken"), ui::Icon::Information);
        return false;
    }
    // Taken before the fill, because fillPrinttbl may select the printed table and the opens below
    // may change the selection too.
    const QString remembered = session.selectedAlias();
    engine::Status s = fillPrinttbl(session, list);
    // Hides the function shown() for the rest of this method.
    bool shown = false;
    bool veOpened = false;
    if (s) {
        // The report has the own club open in club-number order.
        if (Cursor* ve = session.cursor(QStringLiteral("ve")))
            s = ve->setOrder(QStringLiteral("venr"));
        else if (auto opened =
                     session.openTable(engine::kAreaSchema, QStringLiteral("ve"), QStringLiteral("ve"));
                 opened.ok()) {
            // Set before the order is tried, so that ve is closed again even if setting the order
            // fails. A ve that was already open stays open.
            veOpened = true;
            s = (*opened)->setOrder(QStringLiteral("venr"));
        }
    }
    if (s) {
        engine::Query q;
        // Only the insertion order keeps the lines together as blocks. Labels cannot serve for
        // sorting, since a vb block has "Telefon" twice and "Name" three times.
        q.sql = QStringLiteral("SELECT kennung, bezeichng, wert, gruppe FROM temp.printtbl ORDER BY rowid");
        q.fields = {engine::M("kennung"), engine::M("bezeichng"), engine::M("wert"), engine::I("gruppe")};
        auto lines = session.openQuery(q, kPrinttbl);
        if (lines.ok())
            shown =
                forms::previewReport(QStringLiteral("tab_lang"), **lines,
                                     forms::clubContext(session.database()), QApplication::activeWindow());
        else
            s = lines.status();
    }
    if (!s)
        ui::showErrorBox(s.error(), QStringLiteral("menu_tbl_print"));
    // Closed only after the preview has returned, since it was given this very cursor. Leaving the
    // alias open would make the next call refuse to print.
    session.close(kPrinttbl);
    if (veOpened)
        session.close(QStringLiteral("ve"));
    // Later code works on the selected alias, so the earlier one is selected again, and reopened
    // first if it is no longer open. Failures here are ignored, as the result of the print is
    // already settled.
    if (!remembered.isEmpty()) {
        if (!session.isOpen(remembered))
            (void)session.openTable(engine::kAreaSchema, remembered, remembered);
        (void)session.select(remembered);
    }
    return shown;
}

} // namespace reference
