// Leagues `li` and league disciplines `lidz`: numbered keys that are not shown; a league is held
// by its league disciplines and by the members' league rows.
#include "reference/ref_edit_form.h"
#include "reference/sport_checks.h"
#include "reference/table_checks.h"

namespace reference {

using engine::Value;

namespace {

// One list serves both definitions. Leagues need `lidz` and `mitglli` for their deleteRefs; league
// disciplines need `li` for the lookup and `mitglli` for theirs. Removing a table here therefore
// affects both forms.
std::vector<OpenedTable> leagueTables() {
    return {{QStringLiteral("li"), engine::Buffering::Row, {}},
            {QStringLiteral("lidz"), engine::Buffering::Row, {}},
            {QStringLiteral("mitglli"), engine::Buffering::Row, {}}};
}

RefTableDef makeLi() {
    RefTableDef d;
    d.table = QStringLiteral("li");
    d.listForm = QStringLiteral("frm_as_li");
    d.listCaption = QStringLiteral("Ligen");
    d.opens = leagueTables();
    GridColumn key{QStringLiteral("Liga"), QStringLiteral("li")};
    key.click = HeaderClick::OrderByTag;
    key.orderTag = QStringLiteral("li");
    GridColumn name{QStringLiteral("Bezeichnung"), QStringLiteral("libez")};
    name.click = HeaderClick::OrderByName;
    d.columns = {key, name};

    d.editForm = QStringLiteral("frm_as_li_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("li");
    d.nameField = QStringLiteral("libez");
    // Hidden because the number comes from the key scheme. As the user cannot type it, no
    // duplicate check is registered for it.
    EditField fkey{QStringLiteral("Liga"), QStringLiteral("li"), ControlKind::Hidden};
    fkey.mask = Mask::Digits2;
    EditField fbez{QStringLiteral("Bezeichnung"), QStringLiteral("libez")};
    fbez.maxChars = 40;
    fbez.onLeave = sport::nameGiven;
    d.fields = {fkey, fbez};
    d.focusField = QStringLiteral("libez");

    d.keyField = QStringLiteral("li");
    d.scheme = KeyScheme::NextNumber;
    // Either table is enough to hold a league. League 4 stays while one `lidz` row or one
    // `mitglli` row has 4 in `li`, so its disciplines must go, or move to another league, before
    // it can be deleted.
    d.deleteRefs = {{QStringLiteral("lidz"), QStringLiteral("li")},
                    {QStringLiteral("mitglli"), QStringLiteral("li")}};
    d.deleteCommit = engine::CommitScope::AllRows;
    return d;
}

RefTableDef makeLidz() {
    RefTableDef d;
    d.table = QStringLiteral("lidz");
    d.listForm = QStringLiteral("frm_as_lidz");
    d.listCaption = QStringLiteral("Ligendisziplinen");
    d.opens = leagueTables();
    // The row stores the league's number `li`, and the list and the combo show its name `libez`.
    // Both use this one lookup, so they cannot drift apart.
    const LookupTable leagues{QStringLiteral("li"), QStringLiteral("li"), QStringLiteral("libez")};
    GridColumn league{QStringLiteral("Liga"), QStringLiteral("li")};
    league.lookup = leagues;
    // The header orders by the tag `li` although the cells show names, so the leagues need not
    // appear in alphabetical order.
    league.click = HeaderClick::OrderByTag;
    league.orderTag = QStringLiteral("li");
    GridColumn name{QStringLiteral("Disziplin"), QStringLiteral("lidzbez")};
    // Ordered by a tag, unlike the name column of the leagues, which is ordered by its text.
    name.click = HeaderClick::OrderByTag;
    name.orderTag = QStringLiteral("lidz");
    d.columns = {league, name};

    d.editForm = QStringLiteral("frm_as_lidz_edit");
    d.style = EditStyle::DetailBar;
    d.closeBox = false;
    d.codeField = QStringLiteral("lidz");
    d.nameField = QStringLiteral("lidzbez");
    EditField fkey{QStringLiteral("Ligadisziplin"), QStringLiteral("lidz"), ControlKind::Hidden};
    fkey.mask = Mask::Digits2;
    // firstChoice finds this control by the field name `li` and acts on a combo box alone. With
    // another kind of control, a new row would get no league.
    EditField fli{QStringLiteral("Liga"), QStringLiteral("li"), ControlKind::Combo};
    fli.lookup = leagues;
    EditField fbez{QStringLiteral("Disziplin"), QStringLiteral("lidzbez")};
    fbez.maxChars = 40;
    d.fields = {fkey, fli, fbez};
    d.focusField = QStringLiteral("lidzbez");
    // A new league discipline starts with the first league of the list.
    d.afterNewRow = firstChoice(QStringLiteral("li"));

    d.keyField = QStringLiteral("lidz");
    d.scheme = KeyScheme::NextNumber;
    // Only the members' league rows hold a league discipline; the league it belongs to does not
    // prevent its deletion.
    d.deleteRefs = {{QStringLiteral("mitglli"), QStringLiteral("lidz")}};
    d.deleteCommit = engine::CommitScope::AllRows;
    return d;
}

} // namespace

// Built once, on the first call; later calls return the same object, so the reference stays valid
// while the program runs.
const RefTableDef& tableLi() {
    static const RefTableDef def = makeLi();
    return def;
}

const RefTableDef& tableLidz() {
    static const RefTableDef def = makeLidz();
    return def;
}

} // namespace reference
