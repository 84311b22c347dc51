/*
 * Prints one entry by limiting the report to its `adr_id` and adding the two names looked up from
 * its keys. A hook gets the same condition as the dialog but not the looked-up names.
 */
#include "reference/adr_print.h"

#include "forms/printtools.h"

namespace reference {

using engine::Value;

namespace {

// No key, a failed query, no row and a null name all give an empty text, so a print goes on
// without the name.
QString lookupText(engine::Database& db, const QString& sql, const Value& key) {
    if (key.isNull())
        return {};
    auto v = db.queryValue(sql, {key});
    return v.ok() && !v->isNull() ? v->toText().trimmed() : QString();
}

} // namespace

report::ReportContext adrDatenContext(engine::Database& db, const Value& grpId, const Value& venr) {
    report::ReportContext context;
    context.setValue(QStringLiteral("_grp"),
                     lookupText(db, QStringLiteral("SELECT grp_bez FROM area.grp WHERE grp_id = ?"), grpId));
    // The queries strip trailing blanks from `venr`, so the key is trimmed too: "1234  " finds
    // "1234". Null stays null and skips both queries.
    const Value club = venr.isNull() ? Value() : Value(venr.toText().trimmed());
    QString name =
        lookupText(db, QStringLiteral("SELECT langbez FROM area.lvve WHERE rtrim(venr) = ?"), club);
    // A directory row with a blank long name also leads to the second table.
    if (name.isEmpty())
        name = lookupText(db, QStringLiteral("SELECT langbez FROM area.ve WHERE rtrim(venr) = ?"), club);
    context.setValue(QStringLiteral("_verein"), name);
    return context;
}

engine::Filter adrDatenFilter(const engine::Cursor& adr) {
    return engine::Filter::equals(QStringLiteral("adr_id"), adr.value(QStringLiteral("adr_id")));
}

bool printAdrDaten(forms::EditBase& form, engine::Cursor& adr) {
    const engine::Filter only = adrDatenFilter(adr);
    if (const forms::PrintHook& hook = forms::defaultPrintHook())
        return hook(QStringLiteral("adr_daten"), only);
    (void)form.session().select(adr.alias());
    forms::Printtools tools(&form.session(), &form);
    tools.context = adrDatenContext(form.session().database(), adr.value(QStringLiteral("grp_id")),
                                    adr.value(QStringLiteral("venr")));
    return tools.printreport(QStringLiteral("adr_daten"), only);
}

} // namespace reference
