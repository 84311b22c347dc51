// Competition data and an office for members of the club: in the table box the club level and its
// office "1. Vorsitzender"; in the member editor Anna Adler's competition page records her
// disability class ("Behindert"), and Josef Huber takes the office through "Funktionen".
#include "roads/member_editor.h"
#include "roads/readers.h"
#include "roads/table_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

namespace {

// Chooses the entry of a list of the office form that starts with `text`.
void chooseStarting(road::Road& road, QWidget* form, const QString& name, const QString& text) {
    auto* list = road.child<QComboBox>(form, name);
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text)) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            road.settle();
            return;
        }
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->itemText(i);
    ADD_FAILURE() << name.toStdString() << " offers no " << text.toStdString() << " (it offers "
                  << offered.join(QStringLiteral(", ")).toStdString() << ")";
}

} // namespace

ROAD_STEP(35, "competition data and an office for members") {
    // The club level of the organisation and its office, in the table box.
    ASSERT_TRUE(road.menu({QStringLiteral("Daten"), QStringLiteral("Tabellen")}));
    QWidget* box = road.form(QStringLiteral("frm_tblbox"));
    ASSERT_NE(box, nullptr);
    road.click(box, QStringLiteral("cmdOrganisation"));
    road::enter(road, box,
                {"cmd_frm_as_org",
                 "frm_as_org",
                 "frm_as_org_edit",
                 false,
                 {{"orgebene", "VE"}, {"bez", "Verein"}},
                 {}});
    road::enter(road, box,
                {"cmd_frm_as_fkt",
                 "frm_as_fkt",
                 "frm_as_fkt_edit",
                 false,
                 {{"fkt", "1"}, {"bez", "1. Vorsitzender"}},
                 {}});
    if (testing::Test::HasFailure())
        return;
    road.closeWindow(box);
    EXPECT_EQ(road.area(QStringLiteral("SELECT f.fkt, f.bez, o.orgebene, o.bez FROM fkt f JOIN org o ON "
                                       "trim(o.orgebene) = trim(f.orgebene)")),
              QStringList{QStringLiteral("1|1. Vorsitzender|VE|Verein")});

    QWidget* editor = road::openMemberEditor(road);
    ASSERT_NE(editor, nullptr);

    // Anna Adler shoots in the disability class: "Behindert" on her competition page, saved.
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Adler"), QStringLiteral("Anna")));
    ASSERT_TRUE(
        road::memberPage(road, {QStringLiteral("Wettkampf"), QStringLiteral("Pass, Altersklasse...")}));
    auto* disabled = road.child<QCheckBox>(editor, QStringLiteral("chk_behindert"));
    ASSERT_NE(disabled, nullptr);
    ASSERT_TRUE(disabled->isEnabled());
    disabled->click();
    road.dialogs
        .expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), ui::Answer::Yes)
        .withButtons(ui::Buttons::YesNoCancel);
    road.click(editor, QStringLiteral("cmdSave"));
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(road.area(QStringLiteral("SELECT m.vname, w.behindert FROM mitglwk w JOIN mitgl m ON m.mkqnr = "
                                       "w.mkqnr WHERE w.behindert = 1")),
              QStringList{QStringLiteral("Anna|1")});

    // Josef Huber becomes the club's chairman: "Funktionen", a new office row of the club level.
    ASSERT_TRUE(road::findMember(road, editor, QStringLiteral("Huber"), QStringLiteral("Josef")));
    ASSERT_TRUE(road::memberPage(road, {QStringLiteral("Diverses"), QStringLiteral("Funktionen")}));
    QWidget* offices = road.form(QStringLiteral("frm_edit_mitgl_fkt"));
    ASSERT_NE(offices, nullptr);
    bool added = false;
    road.whenModal(QStringLiteral("frm_edit_mitgl_fkt_add"), [&](QWidget* add) {
        chooseStarting(road, add, QStringLiteral("cboOrg"), QStringLiteral("VE"));
        chooseStarting(road, add, QStringLiteral("cboFkt"), QStringLiteral("1 1. Vorsitzender"));
        chooseStarting(road, add, QStringLiteral("cboVe"), QStringLiteral("1234"));
        road.dialogs.expectMessage(QStringLiteral("Funktion hinzugefügt."),
                                   QStringLiteral("Funktion zuordnen"));
        road.click(add, QStringLiteral("cmdOK"));
        road.dialogs.verifyAllConsumed();
        added = true;
        if (add->isVisible())
            road.click(add, QStringLiteral("cmdCancel"));
    });
    road.click(offices, QStringLiteral("cmdAddNew"));
    ASSERT_TRUE(added);
    road.click(offices, QStringLiteral("cmdClose"));
    road.click(editor, QStringLiteral("Command3")); // "Formular schließen"
    EXPECT_EQ(road.form(QStringLiteral("frm_edit_mitgl")), nullptr);
    EXPECT_EQ(
        road.area(QStringLiteral("SELECT m.vname || ' ' || m.fname, f.fkt, trim(f.venr), "
                                 "coalesce(f.bisdat, '') FROM mitglfkt f JOIN mitgl m ON m.mkqnr = f.mkqnr")),
        QStringList{QStringLiteral("Josef Huber|1|1234|")});
}
