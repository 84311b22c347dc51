// Engine against raw SQLite prepared statements, in one process on one connection: bulk insert of
// members with their sub-rows, opening a cursor ordered by the name tag, seeking random member
// numbers, scanning all rows, and single-row writes through an unbuffered cursor in a batch; then
// the write paths of every buffering mode (engine_bench_buffered.h).
// Usage: engine_bench [members] [members for the buffered modes] [runs of the buffered modes]
// (default 100000, 40000 and 3; 0 skips that part; of several runs each row shows the best). Each
// part runs at a tenth of its size first and then at the size, and shows both ratios and how
// engine and raw grow between them.
#include "engine/BatchScope.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/TagSql.h"
#include "engine/Transaction.h"
#include "engine_bench_buffered.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace engine;

namespace {

// Both sides' tables are created from this definition. The order of the fields matters: rawSeek
// and rawScan read fname and ort by their position, so a field added ahead of either shifts those
// columns.
TableDef memberLayout() {
    TableDef t;
    t.name = "mitgl";
    t.fields = {IAuto("mid"),   C("mnr", 12),    C("mkqnr", 12),     C("anrede", 15), C("titel", 30),
                C("fname", 45), C("vname", 30),  C("straße", 35),    C("land", 3),    C("plz", 5),
                C("ort", 30),   D("geboren"),    C("geschlecht", 1), C("nation", 3),  I("status"),
                D("eintritt"),  L("bankeinzug"), C("kontonr", 12),   C("blz", 8),     Y("beitrag"),
                I("zahler"),    L("markiert"),   M("sonstiges")};
    // The seek goes by mkqnr, while opening, scanning and writing follow fname. The field ort
    // belongs to no tag, which lets the write part change it without moving a row in the order it
    // walks.
    t.tags = {tag("mid", Collation::Machine, TagKind::Candidate),
              tag("mkqnr"),
              tag("fname", Collation::Uniqwt),
              tag("vname", Collation::Uniqwt),
              tag("fname_vnam", {part("fname"), part("vname")}, Collation::Uniqwt),
              tag("geboren"),
              tag("zahler")};
    return t;
}

TableDef membershipLayout() {
    TableDef t;
    t.name = "mitglve";
    t.fields = {C("mkqnr", 12), C("venr", 4), D("eindat"), C("status", 1), L("stve")};
    t.tags = {tag("mkqnr"), tag("venrmnr", {part("venr"), part("mkqnr")})};
    return t;
}

// The id is filled automatically, so insertSql leaves it out and the insert takes three values.
TableDef contactLayout() {
    TableDef t;
    t.name = "mitgltel";
    t.fields = {IAuto("id"), C("mkqnr", 12), I("telbez_id"), C("tel_email", 100)};
    t.tags = {tag("mkqnr")};
    return t;
}

// Synthetic members: German names with umlauts, 3 to 6 sub-rows each.
struct Member {
    // Values are paired with field names, not positions, so fields may be left out. The arrays
    // have room for three sub-rows; the count beside each tells how many are in use.
    std::vector<std::pair<QString, Value>> fields;
    std::vector<std::pair<QString, Value>> memberships[3];
    int memberships_n = 0;
    std::vector<std::pair<QString, Value>> contacts[3];
    int contacts_n = 0;
};

// The lengths of these lists (16, 10 and 8) are repeated as the bounds of the random draws in
// makeMember; change them together.
const char* kSurnames[] = {"Müller", "Schäfer", "Größmann", "Weiß",  "Öztürk",     "Bäcker",
                           "Jäger",  "Kühn",    "Schröder", "Mayer", "Zimmermann", "Hoffmann",
                           "Köhler", "Lübke",   "Fuß",      "Abel"};
const char* kFirst[] = {"Jürgen", "Günther", "Anna", "Sören", "Björn", "Käthe", "Lena", "Max", "Jörg", "Uwe"};
const char* kTowns[] = {"München", "Köln", "Düsseldorf", "Würzburg", "Lübeck", "Görlitz", "Essen", "Ulm"};

// The member depends only on i and on the state of the generator, so two generators with one seed,
// called in the same order, give the same members.
Member makeMember(int i, QRandomGenerator& rng) {
    Member m;
    // Padded to ten digits, so member 42 is KQ0000000042: exactly the 12 characters that mkqnr
    // holds. The seek part builds its keys in the same form.
    const QString mk = QStringLiteral("KQ%1").arg(i, 10, 10, QChar(u'0'));
    const QString fname =
        QString::fromUtf8(kSurnames[rng.bounded(16)]) + QStringLiteral("-%1").arg(rng.bounded(5000));
    // Fields not named here, such as titel, stay unbound in the raw insert and are stored there as
    // NULL. Days of birth end at 28, so they are valid in every month.
    m.fields = {
        {"mnr", Value(QString::number(i))},
        {"mkqnr", Value(mk)},
        {"anrede", Value(rng.bounded(2) ? "Herr" : "Frau")},
        {"fname", Value(fname)},
        {"vname", Value(QString::fromUtf8(kFirst[rng.bounded(10)]))},
        {"straße", Value(QStringLiteral("Hauptstraße %1").arg(rng.bounded(200)))},
        {"land", Value("D")},
        {"plz", Value(QString::number(10000 + rng.bounded(89999)))},
        {"ort", Value(QString::fromUtf8(kTowns[rng.bounded(8)]))},
        {"geboren", Value(Date::of(1930 + rng.bounded(80), 1 + rng.bounded(12), 1 + rng.bounded(28)))},
        {"geschlecht", Value(rng.bounded(2) ? "M" : "W")},
        {"nation", Value("D")},
        {"status", Value(1)},
        {"eintritt", Value(Date::of(1990 + rng.bounded(30), 1, 1))},
        {"bankeinzug", Value(true)},
        {"kontonr", Value(QString::number(rng.bounded(1000000000)))},
        {"blz", Value("37050198")},
        {"beitrag", Value(Money::fromCents(4800 + rng.bounded(5000)))},
        {"zahler", Value(0)},
        {"markiert", Value(false)}};
    // Two memberships always come first and contacts take the remainder, up to the three the array
    // holds: 3 gives 2 + 1, 5 gives 2 + 3, and 6 also ends at 2 + 3.
    const int subs = 3 + int(rng.bounded(4)); // 3..6
    m.memberships_n = std::min(subs, 2);
    for (int k = 0; k < m.memberships_n; ++k)
        m.memberships[k] = {{"mkqnr", Value(mk)},
                            {"venr", Value(QString::number(1000 + rng.bounded(900)))},
                            {"eindat", Value(Date::of(2000 + k, 1, 1))},
                            {"status", Value("A")},
                            {"stve", Value(k == 0)}};
    m.contacts_n = std::min(subs - m.memberships_n, 3);
    for (int k = 0; k < m.contacts_n; ++k)
        m.contacts[k] = {{"mkqnr", Value(mk)},
                         {"telbez_id", Value(k + 1)},
                         {"tel_email", Value(QStringLiteral("mitglied%1@verein-%2.de").arg(i).arg(k))}};
    return m;
}

// Resident memory; freed heap is handed back first so that the difference shows the cursor.
long rssKb() {
#ifdef __GLIBC__
    // glibc keeps freed memory for later use, so without this the memory of earlier parts would
    // still be counted.
    malloc_trim(0);
#endif
#ifdef Q_OS_LINUX
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line holds the label, blanks, the number and its unit; what follows the six characters
    // of the label is trimmed and cut at the first blank. Where there is no such line the result
    // is -1.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
#endif
    return -1;
}

// Ends the whole program on a failure, so callers go on without testing anything and no figures
// are printed for a broken run.
void check(const Status& s, const char* what) {
    if (!s) {
        std::fprintf(stderr, "%s: %d %s | %s\n", what, s.error().number, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
        std::exit(1);
    }
}

// A step reports success as a row or as done, a prepare or an exec as OK; accepting all three lets
// one check serve every raw call.
void checkRc(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Owns its statement and finalizes it at the end of its scope. A copy would finalize the same
// statement twice, so it is passed by reference or pointer, and the array in runMembers builds its
// elements in place.
struct RawStmt {
    sqlite3_stmt* s = nullptr;
    RawStmt(sqlite3* db, const QString& sql) {
        // The UTF-8 text is a temporary that lives until the call returns, which is enough because
        // SQLite keeps its own copy of the SQL.
        checkRc(db, sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr), "prepare");
    }
    ~RawStmt() { sqlite3_finalize(s); }
};

// Raw insert of one row: every value bound in its storage form.
void rawInsert(sqlite3* db, RawStmt& st, const TableDef& def,
               const std::vector<std::pair<QString, Value>>& vals) {
    // A reset alone keeps the old bindings, so a field without a value would repeat the one of the
    // row before; clearing makes it NULL.
    sqlite3_reset(st.s);
    sqlite3_clear_bindings(st.s);
    int col = 1;
    // Parameters are counted as insertSql writes them, with automatic fields skipped in both. If
    // only one of the two changed, every later value would land in the wrong column.
    for (const FieldDef& f : def.fields) {
        if (f.autoInc)
            continue;
        // The value is searched by name for each field, and this search is part of the raw side's
        // time.
        for (const auto& [name, v] : vals)
            if (name == f.name)
                bindValue(st.s, col, v);
        ++col;
    }
    checkRc(db, sqlite3_step(st.s), "insert");
}

// Columns and marks are collected in one pass, so they stay equal in number and order. The contact
// layout gives the columns mkqnr, telbez_id and tel_email with three marks.
QString insertSql(const QString& schema, const TableDef& def) {
    QStringList cols, marks;
    for (const FieldDef& f : def.fields)
        if (!f.autoInc) {
            cols << quoteIdent(f.name);
            marks << "?";
        }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(qualified(schema, def.name), cols.join(", "), marks.join(", "));
}

// The name is not owned; the parts pass string literals, which outlive the figures.
struct Pair {
    const char* name;
    double engineMs;
    double rawMs;
};

// Each timed part is a function of its own, so that a profile (callgrind) shows the engine side
// and the raw side of every part apart.

Q_NEVER_INLINE void engineInsert(Cursor& m, Cursor& ve, Cursor& tel, const std::vector<Member>& members) {
    // Each member is followed by his sub-rows, in the same sequence as in rawInsertAll. The
    // transaction is the caller's.
    for (const Member& mb : members) {
        check(m.appendRow(mb.fields), "append");
        for (int k = 0; k < mb.memberships_n; ++k)
            check(ve.appendRow(mb.memberships[k]), "append ve");
        for (int k = 0; k < mb.contacts_n; ++k)
            check(tel.appendRow(mb.contacts[k]), "append tel");
    }
}

Q_NEVER_INLINE void rawInsertAll(sqlite3* h, RawStmt* st, const TableDef* layouts,
                                 const std::vector<Member>& members) {
    // Statement and layout of one index must belong to the same table: 0 members, 1 memberships, 2
    // contacts.
    for (const Member& mb : members) {
        rawInsert(h, st[0], layouts[0], mb.fields);
        for (int k = 0; k < mb.memberships_n; ++k)
            rawInsert(h, st[1], layouts[1], mb.memberships[k]);
        for (int k = 0; k < mb.contacts_n; ++k)
            rawInsert(h, st[2], layouts[2], mb.contacts[k]);
    }
}

// The summed name lengths make each found row actually be read, and comparing them with rawSeek's
// sum shows whether both sides found the same names.
Q_NEVER_INLINE qint64 engineSeek(Cursor& cur, const std::vector<QString>& keys) {
    qint64 found = 0;
    for (const QString& k : keys) {
        auto f = cur.seek("mkqnr", Value(k));
        // The first test is for an error, the second for whether a row was found; in both cases
        // the key adds nothing.
        if (f && *f)
            found += cur.value("fname").toText().size();
    }
    return found;
}

Q_NEVER_INLINE qint64 rawSeek(sqlite3* h, const std::vector<QString>& keys) {
    qint64 foundRaw = 0;
    RawStmt st(
        h, QStringLiteral("SELECT rowid, * FROM raw.mitgl WHERE mkqnr = ? ORDER BY mkqnr, rowid LIMIT 1"));
    for (const QString& k : keys) {
        sqlite3_reset(st.s);
        const QByteArray u = k.toUtf8();
        // The bytes belong to this pass of the loop, so SQLite is told to take its own copy.
        sqlite3_bind_text(st.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.s) == SQLITE_ROW) {
            // Every column is turned into a value, so the raw figure includes reading the whole
            // row and not just the name.
            for (int c = 1; c < sqlite3_column_count(st.s); ++c)
                (void)readColumn(st.s, c);
            // Column 0 is the rowid and 1 the mid, which puts fname at 6. The length is taken
            // after decoding, because the engine side counts characters: Müller has 6 of them but
            // 7 bytes.
            foundRaw += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 6))).size();
        }
    }
    return foundRaw;
}

Q_NEVER_INLINE qint64 engineScan(Cursor& cur) {
    qint64 chars = 0;
    // The scan before left the cursor at the end, so each round has to go back to the first row.
    check(cur.goTop(), "top");
    // Looked up once, so that the loop reads by index and spends no time on names.
    const int fn = cur.fieldIndex("fname"), on = cur.fieldIndex("ort");
    while (!cur.eof()) {
        chars += cur.value(fn).toText().size() + cur.value(on).toText().size();
        check(cur.skip(), "skip");
    }
    return chars;
}

// `nameKey` is the SQL expression of the fname tag, with the rowid deciding between equal names. A
// step that fails ends the loop like the last row does, and the shorter sum then differs from the
// engine's.
Q_NEVER_INLINE qint64 rawScan(sqlite3* h, const QString& nameKey) {
    qint64 charsRaw = 0;
    RawStmt st(h, QStringLiteral("SELECT rowid, * FROM raw.mitgl ORDER BY %1, rowid").arg(nameKey));
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        for (int c = 1; c < sqlite3_column_count(st.s); ++c)
            (void)readColumn(st.s, c);
        // Columns 6 and 11 are fname and ort, the two fields that engineScan adds up.
        charsRaw += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 6))).size() +
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 11))).size();
    }
    return charsRaw;
}

// Walks the cursor in its current order, fname when called from runMembers, and writes each row
// before moving on.
Q_NEVER_INLINE void engineWrites(Database& db, Cursor& cur) {
    BatchScope batch(db);
    check(batch.begun(), "batch");
    check(cur.goTop(), "top");
    int i = 0;
    while (!cur.eof()) {
        check(cur.set("ort", Value(QStringLiteral("Ort %1").arg(i % 1000))), "set");
        // The counter goes up after the value is built, so the first row gets Ort 0 as on the raw
        // side, and a step ends after row 10 000, 20 000 and so on.
        if (++i % 10000 == 0)
            check(batch.endStep(), "step");
        check(cur.skip(), "skip");
    }
    check(batch.finish(), "finish");
}

Q_NEVER_INLINE void rawWrites(sqlite3* h, const QString& nameKey) {
    // The row numbers are collected first and the block finalizes the SELECT, so no reading
    // statement is open on the table while it is updated and committed.
    std::vector<int64_t> ids;
    {
        RawStmt st(h, QStringLiteral("SELECT rowid FROM raw.mitgl ORDER BY %1, rowid").arg(nameKey));
        while (sqlite3_step(st.s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(st.s, 0));
    }
    RawStmt up(h, QStringLiteral("UPDATE raw.mitgl SET ort = ? WHERE rowid = ?"));
    checkRc(h, sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), "begin");
    for (size_t i = 0; i < ids.size(); ++i) {
        sqlite3_reset(up.s);
        const QByteArray u = QStringLiteral("Ort %1").arg(i % 1000).toUtf8();
        sqlite3_bind_text(up.s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(up.s, 2, ids[i]);
        checkRc(h, sqlite3_step(up.s), "update");
        // Commits at the same rows as the engine side. When the count is a multiple of 10 000, the
        // last BEGIN opens an empty transaction, which the COMMIT after the loop closes.
        if ((i + 1) % 10000 == 0) {
            checkRc(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
            checkRc(h, sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), "begin");
        }
    }
    checkRc(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

// The figures of one size: every part's pair, and the cursor's memory.
struct Figures {
    // The parts add their pairs in one fixed order, as main matches the two sizes by index.
    int members = 0;
    std::vector<Pair> pairs;
    long rssBefore = 0, rssCursor = 0;
};

// The engine's area and the raw side's file, both on the one connection.
void openAreas(const QTemporaryDir& dir, Database& db) {
    // The main files have to be open before containers can be attached to the connection. The name
    // raw given to the second one is the schema written into the raw side's SQL.
    check(db.open(dir.filePath("tblglb.db"), dir.filePath("tblsys.db")), "open");
    for (const char* file : {"mv_engine.dbc", "mv_raw.dbc"})
        check(db.createContainer(dir.filePath(file)), "container");
    check(db.attachArea(dir.filePath("mv_engine.dbc")), "attach");
    check(db.attachFile(dir.filePath("mv_raw.dbc"), "raw"), "attach raw");
    check(db.ensureCatalogue("raw"), "catalogue");
}

// Takes a copy, so the caller's list keeps its order. Of an even number of values it gives the
// upper middle one: 3 for 1, 2, 3, 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The timed parts on a fresh area of `n` members; the scan runs `rounds` paired rounds (engine,
// then raw) and each side shows its median.
Figures runMembers(int n, int rounds) {
    Figures out;
    out.members = n;
    // Declared before the database, so the database is destroyed first and the folder is removed
    // after it.
    QTemporaryDir dir;
    Database db;
    openAreas(dir, db);
    const TableDef layouts[] = {memberLayout(), membershipLayout(), contactLayout()};
    for (const TableDef& t : layouts) {
        check(db.createTable(kAreaSchema, t), "create");
        check(db.createTable("raw", t), "create raw");
    }
    sqlite3* h = db.handle();
    std::vector<Pair>& pairs = out.pairs;
    QElapsedTimer timer;

    // Generated in chunks outside the timed parts, the same rows for both sides.
    constexpr int kChunk = 10000;
    // Positions count from 0 but members from 1, which gives the numbers 1 to n that the seek part
    // draws from.
    auto chunk = [](QRandomGenerator& rng, int from, int to) {
        std::vector<Member> members;
        members.reserve(to - from);
        for (int i = from; i < to; ++i)
            members.push_back(makeMember(i + 1, rng));
        return members;
    };

    // 1. Bulk insert in one transaction.
    {
        // Summed over the chunks, with the clock started again after each is generated, so making
        // the members is in neither figure.
        qint64 engineNs = 0, rawNs = 0;
        QRandomGenerator rng(4711);
        auto m = Cursor::openTable(db, kAreaSchema, "mitgl");
        auto ve = Cursor::openTable(db, kAreaSchema, "mitglve");
        auto tel = Cursor::openTable(db, kAreaSchema, "mitgltel");
        check(m.status(), "cursor");
        {
            // One transaction spans all chunks. Its commit is timed and added, as part of the
            // writing happens only there.
            Transaction tx(db);
            for (int from = 0; from < n; from += kChunk) {
                const auto members = chunk(rng, from, std::min(n, from + kChunk));
                timer.start();
                engineInsert(**m, **ve, **tel, members);
                engineNs += timer.nsecsElapsed();
            }
            timer.start();
            check(tx.commit(), "commit");
            engineNs += timer.nsecsElapsed();
        }
        // Starts from the same seed as the engine's generator; going on with that one would give
        // the raw side other members.
        QRandomGenerator rng2(4711);
        RawStmt st[] = {{h, insertSql("raw", layouts[0])},
                        {h, insertSql("raw", layouts[1])},
                        {h, insertSql("raw", layouts[2])}};
        // Begun before the clock starts, just as the engine's transaction is.
        checkRc(h, sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), "begin");
        for (int from = 0; from < n; from += kChunk) {
            const auto members = chunk(rng2, from, std::min(n, from + kChunk));
            timer.start();
            rawInsertAll(h, st, layouts, members);
            rawNs += timer.nsecsElapsed();
        }
        timer.start();
        checkRc(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
        rawNs += timer.nsecsElapsed();
        pairs.push_back({"bulk insert (members + sub-rows, one transaction)", double(engineNs) / 1e6,
                         double(rawNs) / 1e6});
    }
    // The raw queries sort by the engine's own expression for the tag, so both sides go through
    // the names in the same order.
    const QString nameKey = tagKeySql(layouts[0], *layouts[0].tag("fname")).value();

    // 2. Opening a cursor ordered by the name tag.
    out.rssBefore = rssKb();
    // Declared outside the block because the seek, scan and write parts go on with this cursor and
    // its order.
    std::unique_ptr<Cursor> cur;
    {
        // The engine's time covers opening, ordering and going to the first row; the raw side
        // reads all row numbers in that order.
        timer.start();
        auto c = Cursor::openTable(db, kAreaSchema, "mitgl");
        check(c.status(), "open");
        cur = std::move(c.value());
        check(cur->setOrder("fname"), "order");
        check(cur->goTop(), "top");
        const double e = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        std::vector<int64_t> ids;
        RawStmt st(h, QStringLiteral("SELECT rowid FROM raw.mitgl ORDER BY %1, rowid").arg(nameKey));
        while (sqlite3_step(st.s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(st.s, 0));
        pairs.push_back({"open cursor ordered by name tag", e, double(timer.nsecsElapsed()) / 1e6});
        // A difference is only reported, and the run goes on.
        if (int(ids.size()) != cur->rowCount())
            std::fprintf(stderr, "row counts differ: %zu / %d\n", ids.size(), cur->rowCount());
    }

    // 3. Seeking 10 000 random member numbers (and reading the row).
    {
        std::vector<QString> keys;
        // A fixed seed repeats the same keys in every run. They lie between 1 and n, so each
        // exists; the same key may be drawn more than once.
        QRandomGenerator r(99);
        for (int i = 0; i < 10000; ++i)
            keys.push_back(QStringLiteral("KQ%1").arg(1 + int(r.bounded(n)), 10, 10, QChar(u'0')));
        timer.start();
        const qint64 found = engineSeek(*cur, keys);
        const double e = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        const qint64 foundRaw = rawSeek(h, keys);
        pairs.push_back({"seek 10 000 random member numbers", e, double(timer.nsecsElapsed()) / 1e6});
        if (found != foundRaw)
            std::fprintf(stderr, "seek results differ\n");
    }

    // 4. Scanning all rows in name order, in paired rounds.
    {
        std::vector<double> engineMs, rawMs;
        for (int r = 0; r < rounds; ++r) {
            timer.start();
            const qint64 chars = engineScan(*cur);
            engineMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.start();
            const qint64 charsRaw = rawScan(h, nameKey);
            rawMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (chars != charsRaw)
                std::fprintf(stderr, "scan results differ\n");
        }
        pairs.push_back({"scan all rows (median of the rounds)", median(engineMs), median(rawMs)});
    }
    // Taken after the scan and before the writes, so it shows the cursor once it has read every
    // row.
    out.rssCursor = rssKb();

    // 5. Single-row writes through an unbuffered cursor in a batch (a step per 10 000 rows).
    {
        timer.start();
        engineWrites(db, *cur);
        const double e = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        rawWrites(h, nameKey);
        pairs.push_back(
            {"single-row writes of every row, unbuffered, batch", e, double(timer.nsecsElapsed()) / 1e6});
    }
    return out;
}

// The buffering modes on `n` members, the best of `runs` runs per row.
std::vector<bufferedbench::Row> runBuffered(int n, int runs) {
    // Only the member fields are kept, as the buffered modes get no sub-rows. All runs share this
    // one database and the same list.
    QTemporaryDir dir;
    Database db;
    openAreas(dir, db);
    QRandomGenerator rng(815);
    std::vector<bufferedbench::Fields> members;
    members.reserve(n);
    for (int i = 0; i < n; ++i)
        members.push_back(makeMember(i + 1, rng).fields);
    std::vector<bufferedbench::Row> rows;
    for (int r = 0; r < runs; ++r)
        bufferedbench::keepBest(rows, bufferedbench::run(db, memberLayout(), members));
    return rows;
}

// One line per part: both sizes with their ratios, and how engine and raw grow from the small
// size to the full one.
void printSizes(const char* name, double e1, double r1, double e2, double r2) {
    // A ratio above 1 means the engine took longer. The small size is about a tenth of the full
    // one, so growth near 10 is linear: 12 ms becoming 120 ms shows 10.00.
    std::printf("%-52s %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %6.2f %6.2f\n", name, e1, r1, e1 / r1, e2, r2,
                e2 / r2, e2 / e1, r2 / r1);
}

// The widths follow printSizes, and the 13 of the growth heading spans its two columns of 6 and
// the blank between them.
void printHeader(int small, int full) {
    std::printf("%-52s %9s %9s %6s | %9s %9s %6s | %13s\n", "", "", QByteArray::number(small).constData(), "",
                "", QByteArray::number(full).constData(), "", "growth");
    std::printf("%-52s %9s %9s %6s | %9s %9s %6s | %6s %6s\n", "operation", "engine ms", "raw ms", "ratio",
                "engine ms", "raw ms", "ratio", "engine", "raw");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An argument that is not a number is read as 0 and so skips its part; the number of runs is
    // raised to at least 1.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int nBuffered = argc > 2 ? std::atoi(argv[2]) : 40000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (n > 0) {
        // The tenth is at least one member, so 5 members are measured against 1. The scan gets at
        // least five rounds, and a third argument above 5 raises that number too.
        const Figures small = runMembers(std::max(1, n / 10), std::max(5, runs));
        const Figures full = runMembers(n, std::max(5, runs));
        std::printf("members: %d and %d (growth x%.0f)\n", small.members, full.members,
                    double(full.members) / small.members);
        printHeader(small.members, full.members);
        for (size_t i = 0; i < full.pairs.size(); ++i)
            printSizes(full.pairs[i].name, small.pairs[i].engineMs, small.pairs[i].rawMs,
                       full.pairs[i].engineMs, full.pairs[i].rawMs);
        // Memory is shown for the full size alone, with a sign, since the resident size can also
        // shrink between the two readings.
        std::printf(
            "RSS before the cursor: %ld KB, with the cursor after the scan: %ld KB (cursor %+.1f MB)\n",
            full.rssBefore, full.rssCursor, double(full.rssCursor - full.rssBefore) / 1024.0);
    }
    if (nBuffered > 0) {
        const int smallBuffered = std::max(1, nBuffered / 10);
        const auto small = runBuffered(smallBuffered, runs);
        const auto full = runBuffered(nBuffered, runs);
        std::printf("buffering modes, members: %d and %d, best of %d run(s)\n", smallBuffered, nBuffered,
                    runs);
        printHeader(smallBuffered, nBuffered);
        // Rows are matched by position, and the loop ends with the shorter list.
        for (size_t i = 0; i < full.size() && i < small.size(); ++i)
            printSizes(qPrintable(full[i].name), small[i].engineMs, small[i].rawMs, full[i].engineMs,
                       full[i].rawMs);
    }
    return 0;
}
