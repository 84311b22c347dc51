// Opening forms by name: unknown names, case, modal answers, the list of open forms.
#include "common/ScriptedDialogs.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The registry is one instance for the whole process, so what a test registers, opens or sets as
// host would reach the next test unless it is undone here.
class FormRegistryTest : public ::testing::Test {
protected:
    ui::FormRegistry& forms = ui::FormRegistry::instance();
    vtest::ScriptedDialogs dialogs;
    void SetUp() override { forms.reset(); }
    void TearDown() override {
        for (QWidget* w : forms.openForms())
            delete w;
        // The factories capture locals of their test by reference and must not outlive it; a test
        // that registers another name has to add it to this list.
        for (const char* name : {"frm_edit_mitgl", "frmlogin", "frm_plain"})
            forms.unregisterForm(name);
        // The host is a local of the test body and already destroyed at this point.
        forms.setHost(nullptr);
        forms.reset();
    }
};

TEST_F(FormRegistryTest, UnknownNameSaysSoAndOpensNothing) {
    dialogs.expectMessage("Das Formular frm_beitrag_soll ist noch nicht verfügbar.", "Hinweis")
        .withIcon(ui::Icon::Information);
    EXPECT_EQ(forms.doform("frm_beitrag_soll"), nullptr);
    // The message repeats the name in the caller's spelling, here with a capital L.
    dialogs.expectMessage("Das Formular frmLogin ist noch nicht verfügbar.", "Hinweis");
    EXPECT_EQ(forms.doformreturnvalue("frmLogin", {12}), std::nullopt);
    EXPECT_TRUE(forms.openForms().isEmpty());
}

TEST_F(FormRegistryTest, ModelessFormOpensByNameIgnoringCaseInTheHost) {
    QMdiArea host;
    forms.setHost(&host);
    QVariantList given;
    forms.registerForm("frm_edit_mitgl", [&](const QVariantList& args) {
        given = args;
        return new QWidget;
    });
    QWidget* form = forms.doform("FRM_Edit_Mitgl", {"a", 2});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(given, (QVariantList{"a", 2}));
    // The object name takes the spelling of the call, not the registered one, while find still
    // matches in lower case.
    EXPECT_EQ(form->objectName(), "FRM_Edit_Mitgl");
    EXPECT_EQ(host.subWindowList().size(), 1);
    EXPECT_EQ(forms.find("frm_edit_mitgl"), form);
    EXPECT_EQ(forms.find(""), nullptr);

    // Closing releases it; it no longer counts as open.
    host.subWindowList().front()->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so the
    // deferred deletes are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms.find("frm_edit_mitgl"), nullptr);
    EXPECT_TRUE(forms.openForms().isEmpty());
}

TEST_F(FormRegistryTest, AModalEditFormOpensAsAWindowOfItsOwnBesideTheHost) {
    QMdiArea host;
    forms.setHost(&host);
    forms.registerForm("frm_wbk", [](const QVariantList&) {
        auto* w = new QWidget;
        // The modality set by the factory is what keeps the form out of the host's subwindows.
        w->setWindowModality(Qt::ApplicationModal);
        return w;
    });
    // A QPointer turns null when the form is deleted, which the last check relies on; a plain
    // pointer would dangle.
    QPointer<QWidget> form = forms.doform("frm_wbk");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(host.subWindowList().isEmpty());
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isWindow());
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "closing releases it";
}

TEST_F(FormRegistryTest, ModalFormAnswersItsReturnValueOrWhetherItWasAccepted) {
    QVariant answer = "zorv";
    bool reject = false;
    forms.registerForm("frmLogin", [&](const QVariantList&) {
        auto* dialog = new QDialog;
        // The timer fires once the dialog's own event loop runs, while doformreturnvalue is still
        // waiting. `answer` and `reject` are captured by reference so that one factory serves all
        // three calls; `dialog` is copied because the local is gone by then.
        QTimer::singleShot(0, dialog, [&, dialog] {
            // Without the property the result tells how the dialog ended: "zorv" set gives "zorv",
            // nothing set gives true after accept and false after reject.
            if (answer.isValid())
                dialog->setProperty(ui::FormRegistry::kReturnValue, answer);
            reject ? dialog->reject() : dialog->accept();
        });
        return dialog;
    });
    EXPECT_EQ(forms.doformreturnvalue("FRMLOGIN"), QVariant("zorv"));
    answer = QVariant();
    EXPECT_EQ(forms.doformreturnvalue("frmlogin"), QVariant(true));
    reject = true;
    EXPECT_EQ(forms.doformreturnvalue("frmlogin"), QVariant(false));
    EXPECT_TRUE(forms.openForms().isEmpty());
}

TEST_F(FormRegistryTest, RefusingFactoryOpensNothingWithoutAMessage) {
    // A factory returning null counts as a refusal: the caller gets the same empty results as for
    // an unknown name, but no message is scripted.
    forms.registerForm("frm_plain", [](const QVariantList&) { return nullptr; });
    EXPECT_EQ(forms.doform("frm_plain"), nullptr);
    EXPECT_EQ(forms.doformreturnvalue("frm_plain"), std::nullopt);
}

TEST_F(FormRegistryTest, TrackedFormsCountUntilDestroyedAndWindowListStartsEmpty) {
    // With no form open the window list still holds one empty string.
    EXPECT_EQ(forms.openWindows(), QStringList{QString()});
    auto* a = new QWidget;
    a->setObjectName("frm_start");
    auto* b = new QWidget;
    b->setObjectName("frmopt");
    forms.track(a);
    forms.track(b);
    // Tracking a form again neither doubles it nor moves it: the list stays a, b.
    forms.track(a);
    EXPECT_EQ(forms.openForms(), (QList<QWidget*>{a, b}));
    // Deleting a form takes it off the list without a call to untrack.
    delete a;
    EXPECT_EQ(forms.openForms(), QList<QWidget*>{b});
    forms.untrack(b);
    EXPECT_TRUE(forms.openForms().isEmpty());
    // untrack only drops the form from the list, so the test still has to delete it.
    delete b;
}

} // namespace
