// Page 5 "Wettkampfdaten": the member's competition row and age classes, shown read-only but for
// the two flags "Aktiver Schütze" and "Behindert".
#include "members/detail_controls.h"
#include "members/frm_edit_mitgl.h"
#include "members/page_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

namespace {

// The one alias to which all controls of the competition row are bound.
const QString kWk = QStringLiteral("mitglwk");

// Decides the control and its object name: Text gives a line edit "txt_", Check a check box
// "chk_", Status a combo box "cbo_", each followed by the field name.
enum class Kind { Text, Check, Status };
// One line of kWkFields describes one label and one bound control; a further field of these kinds
// needs only a line there.
struct WkField {
    // Used for the binding and for the object names, so "startber" gives "lbl_startber" and
    // "chk_startber".
    const char* field;
    // Only shown, never used as a key: "Gültig bis" and "Ausgestellt am" each stand for three
    // different fields.
    const char* caption;
    Kind kind;
    // A field with false still gets its label and bound control, but both are hidden and take no
    // place of their own.
    bool shown;
};
// The competition row's fields in the table's order.
const WkField kWkFields[] = {{"mkqnr", "ZORV Mitgliedsnr.", Kind::Text, true},
                             {"passnr", "Pass-Nr.", Kind::Text, false},
                             {"freigabe", "Freigabedatum", Kind::Text, true},
                             {"wkpass", "Wettkampfpass", Kind::Check, false},
                             {"klassenent", "Klassenentscheid", Kind::Check, true},
                             {"startber", "Startberechtigung", Kind::Check, true},
                             {"passdat", "Ausgestellt am", Kind::Text, false},
                             {"passguelt", "Gültig bis", Kind::Text, false},
                             {"passstatus", "WK-Status", Kind::Status, true},
                             {"behindert", "Behindert", Kind::Check, true},
                             {"akwahl_j", "für Wettkampfjahr", Kind::Text, true},
                             {"wk_start", "Wettkampf", Kind::Check, true},
                             {"wk_start_j", "für Wettkampfjahr", Kind::Text, true},
                             {"wk_fern", "Fernwettkampf", Kind::Check, true},
                             {"a_start_be", "Startberechtigt", Kind::Check, true},
                             {"a_start_ak", "Außer Konkurrenz", Kind::Check, true},
                             {"wk_liga", "Ligawettkampf", Kind::Check, true},
                             {"wk_aktiv", "Aktiver Schütze", Kind::Check, true},
                             {"freigabenr", "Nr. Startgen.", Kind::Text, true},
                             {"soerlkk", "Erl. § 27 Abs 3 Nr 2 WaffG", Kind::Check, true},
                             {"soerlkkab", "Ausgestellt am", Kind::Text, true},
                             {"soerlkkbis", "Gültig bis", Kind::Text, true},
                             {"soerl", "Erlaunbis § 27 Abs 4 WaffG", Kind::Check, true},
                             {"soerlab", "Ausgestellt am", Kind::Text, true},
                             {"soerlbis", "Gültig bis", Kind::Text, true}};

// The only fields a user may change on this page. The answer sets the enabled state of each
// control, so a field added to kWkFields is read-only until it is named here.
bool editable(const QString& field) {
    return field == u"wk_aktiv" || field == u"behindert";
}

} // namespace

// Builds the page from top to bottom: the name line, the fields in two columns of pairs, then the
// age classes. It expects the table mitglak to be open, because its cursor is dereferenced.
void frm_edit_mitgl::buildCompetitionPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    // Kept as a member because refreshCompetitionPage writes the name into it and takes a null
    // pointer as a sign that the page is not built.
    lblWkName_ = new QLabel(page);
    lblWkName_->setObjectName(QStringLiteral("lblName"));
    layout->addWidget(lblWkName_);
    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    int row = 0;
    for (const WkField& f : kWkFields) {
        const QString field = QString::fromUtf8(f.field);
        auto* label = new QLabel(QString::fromUtf8(f.caption), page);
        label->setObjectName(QStringLiteral("lbl_") + field);
        QWidget* control = nullptr;
        if (f.kind == Kind::Check) {
            auto* box = new QCheckBox(page);
            box->setObjectName(QStringLiteral("chk_") + field);
            bind(kWk, field, box);
            control = box;
        } else if (f.kind == Kind::Status) {
            auto* box = new QComboBox(page);
            box->setObjectName(QStringLiteral("cbo_") + field);
            // The stored letters are A, N and G. The list is filled before the binding, so the
            // entries are there when the row's value is shown.
            fillList(box, {{QStringLiteral("Aktuell"), QStringLiteral("A"), QStringLiteral("A")},
                           {QStringLiteral("Nicht aktuell"), QStringLiteral("N"), QStringLiteral("N")},
                           {QStringLiteral("Gesperrt"), QStringLiteral("G"), QStringLiteral("G")}});
            bind(kWk, field, box);
            control = box;
        } else {
            auto* box = new QLineEdit(page);
            box->setObjectName(QStringLiteral("txt_") + field);
            bind(kWk, field, box);
            control = box;
        }
        // Disabled and not merely read-only, which also works for check boxes and combo boxes.
        control->setEnabled(editable(field));
        fields->addWidget(label, row / 2, (row % 2) * 2);
        fields->addWidget(control, row / 2, (row % 2) * 2 + 1);
        if (!f.shown) {
            label->hide();
            control->hide();
        } else {
            ++row;
        }
    }
    layout->addWidget(new QLabel(QStringLiteral("Altersklassen"), page));
    // "AK" has no field and is hidden below by its index 0, so it must stay the first column. The
    // class name comes from _akmi, read through `this` at each call, so a list filled later still
    // shows.
    auto* ak = new PageGrid(*cursor(QStringLiteral("mitglak")), page);
    ak->column(QStringLiteral("AK"))
        .column(QStringLiteral(" Altersklasse"), QStringLiteral("akprim"),
                [this](const engine::Value& v) { return pickText(_akmi.shown, _akmi.stored, v); })
        .column(QStringLiteral("Hauptklasse"), QStringLiteral("hauptak"))
        .column(QStringLiteral("Aktuell"), QStringLiteral("wahlak"))
        .column(QStringLiteral("Hinweis"), QStringLiteral("hinweis"));
    QTableView* grid = pageGridView(page, ak, QStringLiteral("grdAk"));
    grid->setColumnHidden(0, true);
    // The age classes are for looking at only; a disabled grid takes neither focus nor selection.
    grid->setEnabled(false);
    layout->addWidget(grid, 1);
}

// Writes only the name line. The other controls are bound to mitglwk and do not depend on this
// function. It may be called before the page exists and then does nothing.
void frm_edit_mitgl::refreshCompetitionPage() {
    if (!lblWkName_)
        return;
    engine::Cursor* m = cursor(QStringLiteral("mitgl"));
    // Without a current member the line is emptied, so that the name of the member before does not
    // stay on the page.
    const bool on = m && !m->eof() && !m->bof();
    // Both parts are trimmed before they are joined, so stored padding does not show: "A  " and
    // "B" give "A, B".
    lblWkName_->setText(on ? m->value(QStringLiteral("fname")).toText().trimmed() + QStringLiteral(", ") +
                                 m->value(QStringLiteral("vname")).toText().trimmed()
                           : QString());
}

} // namespace members
