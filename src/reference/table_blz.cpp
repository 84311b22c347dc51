// Bank codes `blz`: eight digits typed by the user, "00000000" proposed. The duplicate check looks
// at a snapshot of the stored codes (`curTmpBLZ`), taken when the form opens and after every save;
// a code that a member or the own club uses cannot be deleted.
#include "engine/Database.h"
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/sport_checks.h"
#include "reference/table_checks.h"
#include "ui/ErrorBox.h"

namespace reference {

using engine::Value;

namespace {

// `curTmpBLZ`: the committed codes of the rows not marked deleted, each with its row.
void takeSnapshot(RefEditForm& form) {
    auto rows = form.cursor()->database().query(
        QStringLiteral("SELECT rowid, blz FROM area.blz WHERE blz IS NOT NULL ORDER BY blz"));
    if (!rows.ok()) {
        ui::showErrorBox(rows.error(), form.def().editForm);
        return;
    }
    QVariantMap codes;
    for (const engine::Row& r : *rows)
        if (r.size() == 2)
            codes.insert(keyText(r[1]), r[0].toVariant());
    form.hookState = codes;
}

// `m_check_blz`
CheckResult m_check_blz(RefEditForm& form) {
    if (!form._changed && !sport::isNewRow(form))
        return {};
    const QVariantMap codes = form.hookState.toMap();
    const auto at = codes.constFind(keyText(form.value(QStringLiteral("blz"))));
    if (at == codes.constEnd())
        return {};
    // The row's own committed code is no duplicate of itself.
    if (form.cursor()->recNo() > 0 && at->toLongLong() == form.cursor()->recNo())
        return {};
    return {QStringLiteral("Bankleitzahl bereits in Tabelle.")};
}

std::optional<QString> eightDigits(RefEditForm&, const Value& v) {
    const QString code = keyText(v);
    if (code.isEmpty())
        return QString();
    if (code.size() < 8)
        return QStringLiteral("Bankleitzahl unvollständig.");
    return std::nullopt;
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("blz");
    d.listForm = QStringLiteral("frm_as_blz");
    d.listCaption = QStringLiteral("Banken");
    d.opens = {{QStringLiteral("blz"), engine::Buffering::Row, {}},
               {QStringLiteral("mitgl"), engine::Buffering::Row, {}},
               {QStringLiteral("ve"), engine::Buffering::Row, {}}};
    d.columns = {orderedByTag(QStringLiteral("BLZ"), QStringLiteral("blz"), QStringLiteral("blz")),
                 orderedByTag(QStringLiteral("Bezeichnung"), QStringLiteral("bank"), QStringLiteral("bank"))};

    d.editForm = QStringLiteral("frm_as_blz_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("blz");
    d.nameField = QStringLiteral("bank");
    EditField fkey = textField(QStringLiteral("Bankleitzahl"), QStringLiteral("blz"), 8);
    fkey.mask = Mask::Digits;
    fkey.onLeave = eightDigits;
    fkey.setsChanged = true;
    d.fields = {fkey, textField(QStringLiteral("Bezeichnung"), QStringLiteral("bank"), 40)};
    d.startValues = {{QStringLiteral("blz"), Value(QStringLiteral("00000000"))}};
    d.focusField = QStringLiteral("blz");

    d.keyField = QStringLiteral("blz");
    d.scheme = KeyScheme::TypedPlaceholder; // the proposal is a start value the checks accept
    d.buttonChecks = {m_check_blz};
    d.changedFlag.clearedUnconfirmed = true;
    d.afterOpen = takeSnapshot;
    d.afterSave = takeSnapshot;
    d.deleteRefs = {{QStringLiteral("mitgl"), QStringLiteral("blz")},
                    {QStringLiteral("ve"), QStringLiteral("blz")}};
    d.deleteGoesTop = true;
    return d;
}

} // namespace

const RefTableDef& tableBlz() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
