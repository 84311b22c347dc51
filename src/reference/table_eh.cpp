// The honours catalogue `eh`: the list shows the honours of the federation chosen in the table
// box. Honours created here are numbered from 301 up over every row of the table, whatever its
// federation, rows marked deleted and buffered rows included, so that a local honour never takes a
// number of the association's own honours. A new honour gets the federation of the row that was
// current; an honour that a member holds cannot be deleted.
#include "reference/frm_tblbox.h"
#include "reference/ref_edit_form.h"
#include "reference/ref_list_form.h"
#include "reference/table_checks.h"

namespace reference {

using engine::Value;

namespace {

engine::Filter chosenFederation(RefListForm& list, QWidget* box) {
    QString chosen;
    if (auto* tblbox = qobject_cast<FrmTblbox*>(box))
        chosen = tblbox->chosenFederation();
    list.cfilter = chosen;
    return engine::Filter::equals(QStringLiteral("vb"), Value(chosen));
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("eh");
    d.listForm = QStringLiteral("frm_as_eh");
    d.listCaption = QStringLiteral("Ehrungen");
    d.opens = {{QStringLiteral("eh"), engine::Buffering::Row, {}},
               {QStringLiteral("mitgleh"), engine::Buffering::Row, {}},
               {QStringLiteral("vb"), engine::Buffering::None, {}}};
    d.columns = {orderedByTag(QStringLiteral("Ehrung"), QStringLiteral("ehbez"), QStringLiteral("eh")),
                 plainColumn(QStringLiteral("Jahre"), QStringLiteral("ehjahr")),
                 plainColumn(QStringLiteral("Verband"), QStringLiteral("vb"), true)};
    d.boxFilter = chosenFederation;

    d.editForm = QStringLiteral("frm_as_eh_edit");
    d.style = EditStyle::DetailBar;
    d.closeBoxAsks = true;
    d.codeField = QStringLiteral("eh");
    d.nameField = QStringLiteral("ehbez");
    EditField name = textField(QStringLiteral("Bezeichnung"), QStringLiteral("ehbez"), 30);
    name.onLeave = notBlank(QString());
    EditField federation{QStringLiteral("Verband"), QStringLiteral("vb"), ControlKind::Combo};
    federation.lookup = LookupTable{QStringLiteral("vb"), QStringLiteral("vb"), QStringLiteral("vb")};
    d.fields = {{QStringLiteral("Ehrung Nr."), QStringLiteral("eh"), ControlKind::Display},
                name,
                federation,
                {QStringLiteral("Nach Jahren"), QStringLiteral("ehjahr")},
                {QStringLiteral("Urkundentext"), QStringLiteral("ehukbez")}};
    d.focusField = QStringLiteral("ehbez");

    d.keyField = QStringLiteral("eh");
    d.scheme = KeyScheme::NextNumberFrom;
    d.firstNumber = 301;
    d.deleteRefs = {{QStringLiteral("mitgleh"), QStringLiteral("eh")}};
    // The federation of the row current before new (empty when the list shows none).
    d.beforeNewRow = [](RefEditForm& form) {
        form.hookState = form.onRow() ? form.value(QStringLiteral("vb")).toText().trimmed() : QString();
    };
    d.afterNewRow = [](RefEditForm& form) {
        form.set(QStringLiteral("ehbez"), Value(QString()));
        form.set(QStringLiteral("vb"), Value(form.hookState.toString()));
        form.set(QStringLiteral("ehjahr"), Value(int64_t(0)));
        form.set(QStringLiteral("ehukbez"), Value(QString()));
    };
    // Whenever the form closes the list's federation filter is in force again.
    d.afterClose = [](RefEditForm& form) {
        if (RefListForm* list = form.listForm())
            list->applyBoxFilter();
    };
    return d;
}

} // namespace

const RefTableDef& tableEh() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
