/*
 * Decides whether a member may be deleted and carries the deletion out. One table of steps
 * supplies both the wait texts and the statements, so the progress display and the work cannot
 * drift apart. delete_member itself only refuses an empty number; the delivery rule is checked in
 * loeschschutz alone, which callers must ask first.
 */
#include "members/mitgl_loeschen.h"

#include "engine/Transaction.h"
#include "members/mitgl_save.h"

#include <QStringList>

namespace members {

using engine::Value;

// The missing number is tested first and counts in every kind of area; outside "VE" no report is
// looked up.
Loeschschutz loeschschutz(engine::Database& db, const QString& areaKind, int64_t mid, const QString& mkqnr) {
    if (mkqnr.trimmed().isEmpty())
        return Loeschschutz::OhneNummer;
    if (areaKind.trimmed() != u"VE")
        return Loeschschutz::Erlaubt;
    // Overridden reports are filtered out before the newest is taken, so a delivered report still
    // counts when only overridden ones follow it. Reports created at the same time are ordered by
    // their `mldg`, highest first.
    auto status = db.queryValue(QStringLiteral("SELECT status FROM area.mldg WHERE mid = ? AND grund_kz = ? "
                                               "AND status < ? ORDER BY erstellt DESC, mldg DESC LIMIT 1"),
                                {Value(mid), Value(KA_LOESCHUNG), Value(MLDG_UEBERSTEUERT)});
    // A failed query and a member without a leaving report both count as not delivered, so doubt
    // blocks the deletion.
    if (!status.ok() || status->isNull() || status->toInt() != MLDG_GEMELDET)
        return Loeschschutz::NichtGemeldet;
    return Loeschschutz::Erlaubt;
}

namespace {

struct Schritt {
    const char* wait;
    const char* sql; // one ? for the key: the number (byNumber) or the mid
    bool byNumber;
};

// The firearm cards of the number; a number that is also a club's names the club's cards.
#define MEMBER_CARDS                                                                                         \
    "SELECT id FROM area.wbk WHERE mkqnr_venr = ?1 AND ?1 NOT IN (SELECT venr FROM area.ve) "                \
    "AND ?1 NOT IN (SELECT venr FROM area.lvve)"

// The order matters at both ends: the card entries go before the cards, because their subquery
// finds them through `wbk`, and the member row goes last. ?1 stands three times in the card query
// but takes a single bound key, so every step binds exactly one value.
const Schritt kSchritte[] = {
    {"Bearbeite Tabelle WBK...", "DELETE FROM area.wbkeintr WHERE wbk_id IN (" MEMBER_CARDS ")", true},
    {"Bearbeite Tabelle WBK...", "DELETE FROM area.wbk WHERE id IN (" MEMBER_CARDS ")", true},
    {"Bearbeite Tabelle MLDG...", "DELETE FROM area.mldg WHERE mid = ?", false},
    {"Bearbeite Tabelle VERLAUF...", "DELETE FROM area.mitglll WHERE mid = ?", false},
    {"Bearbeite Tabelle MITGLBU...", "DELETE FROM area.mitglbu WHERE mid = ?", false},
    {"Bearbeite Tabelle MITGLWK...", "DELETE FROM area.mitglwk WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLVE...", "DELETE FROM area.mitglve WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLTEL...", "DELETE FROM area.mitgltel WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLLI...", "DELETE FROM area.mitglli WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLFKT...", "DELETE FROM area.mitglfkt WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLEH...", "DELETE FROM area.mitgleh WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLDZ...", "DELETE FROM area.mitgldz WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGLAK...", "DELETE FROM area.mitglak WHERE mkqnr = ?", true},
    {"Bearbeite Tabelle MITGL...", "DELETE FROM area.mitgl WHERE mid = ?", false},
};

#undef MEMBER_CARDS

} // namespace

// Built once from the step table on first use. Texts repeat where two steps share a table, so the
// list has one entry per step and its size can serve as the length of a progress display.
const QStringList& loeschSchritte() {
    static const QStringList texts = [] {
        QStringList out;
        for (const Schritt& s : kSchritte)
            out << QString::fromUtf8(s.wait);
        return out;
    }();
    return texts;
}

engine::Status delete_member(engine::Database& db, int64_t mid, const QString& mkqnr,
                             const std::function<void(const QString&)>& step) {
    const QString number = mkqnr.trimmed();
    // Refused before the transaction starts, since the steps by number would otherwise match rows
    // of others whose number is empty.
    if (number.isEmpty())
        return engine::EngineError{engine::ErrGeneric, QStringLiteral("Mitglied ohne Mitglieds-Nr."),
                                   QString()};
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    for (const Schritt& s : kSchritte) {
        // Called inside the open transaction, before the statement runs; an empty function is
        // skipped.
        if (step)
            step(QString::fromUtf8(s.wait));
        // For example, the MLDG step binds the mid and the MITGLVE step the trimmed number.
        const Value key = s.byNumber ? Value(number) : Value(mid);
        // A delete that matches no rows is no error, so a member without cards or honours passes
        // through all steps.
        if (engine::Status r = db.exec(QString::fromUtf8(s.sql), {key}); !r)
            return r; // the transaction is rolled back as it goes
    }
    return tx.commit();
}

} // namespace members
