/*
 * Turns menu codes into actions on forms that are already open, and opens a form or a help file
 * for a few of them. A dispatcher first finds its target, through the current main form in oApp()
 * or by name in the form registry, and then acts on it through the helpers of form_access.h, so no
 * form class has to be known here. A missing target ends the call quietly or with a message box.
 * registerDispatchers wraps the dispatchers as procedures that take their arguments as a
 * QVariantList, and has to run before they can be called by name.
 */
#include "frame/dispatchers.h"

#include "app/app.h"
#include "app/procedures.h"
#include "frame/form_access.h"
#include "platform/AppPaths.h"
#include "platform/PathLookup.h"
#include "platform/Shell.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QMdiArea> // completes the form registry's host pointer
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace frame {

namespace {

const QString kFehler = QStringLiteral("Fehler");

// Answers nullptr without an application object as well as without a main form, so callers need a
// single test.
QWidget* currentForm() {
    return app::hasOApp() ? app::oApp()._o_form.data() : nullptr;
}

// Looks the form up without opening it; the codes that may open a form call doform when this
// answers nullptr.
QWidget* openForm(const QString& name) {
    return ui::FormRegistry::instance().find(name);
}

// Without an application object the paths are taken from the environment, so help does not depend
// on it.
QString helpFolder() {
    return app::hasOApp() ? app::oApp().paths().help() : platform::AppPaths::fromEnvironment().help();
}

// Opens a help file of the Help folder when it is there; the shell's open cannot pass a topic, so
// the file opens at its start page.
void showHelp(const QString& file, const QString& topic) {
    Q_UNUSED(topic);
    // The open is tried only when the file was found; a missing file and a failed open end in the
    // same message.
    const auto path = platform::paths::findEntry(helpFolder(), file, platform::paths::EntryKind::File);
    if (!path || !platform::Shell::open(*path))
        ui::messageBox(QStringLiteral("Hilfe noch nicht verfügbar."), QStringLiteral("Mitgliederverwaltung"),
                       ui::Icon::Information);
}

// The form and the code of m_txted and m_wkexp, after the two checks.
QWidget* checkedForm(const QVariantList& args) {
    // The size is tested before the reads with at(), which need an existing index. Callers may
    // therefore read args.at(1) whenever a form comes back.
    if (args.size() < 2) {
        ui::messageBox(QStringLiteral("Zu wenig Parameter übergeben."), kFehler, ui::Icon::Information);
        return nullptr;
    }
    QWidget* form = openForm(args.at(0).toString());
    if (!form)
        ui::messageBox(QStringLiteral("Formular nicht bekannt."), kFehler, ui::Icon::Information);
    return form;
}

// Null when the form has no such child and also when the child is another kind of widget.
QTextEdit* letterText(QWidget* form) {
    return qobject_cast<QTextEdit*>(childNamed(form, QStringLiteral("otexteditor")));
}

} // namespace

QWidget* wkEntriesSet() {
    QWidget* form = currentForm();
    return form && form->objectName().compare(QStringLiteral("frm_wk_ergmldg"), Qt::CaseInsensitive) == 0
               ? form
               : nullptr;
}

void showWkForm(const QString& hide, const QString& show) {
    QWidget* set = wkEntriesSet();
    if (!set)
        return;
    // The target is looked up before anything is hidden, so an unknown name cannot leave the user
    // without a visible form.
    QWidget* target = memberForm(set, show);
    if (!target) {
        ui::messageBox(ui::FormRegistry::unavailableText(show), QStringLiteral("Hinweis"),
                       ui::Icon::Information);
        return;
    }
    // hideForm accepts nullptr, so a name that the set does not have needs no test here.
    if (!hide.isEmpty())
        hideForm(memberForm(set, hide));
    showForm(target);
}

void askResetWkmeldg() {
    QWidget* set = wkEntriesSet();
    if (!set)
        return;
    const ui::Answer answer =
        ui::messageBox(QStringLiteral("Es werden alle Meldungen gelöscht.\n\nFortfahren?"),
                       QStringLiteral("Neue Meldedatei"), ui::Icon::Question, ui::Buttons::OkCancel);
    if (answer == ui::Answer::Ok)
        invoke(set, "m_reset_wkmeldg");
}

void menu_allgem(int code) {
    switch (code) {
    case 1:
    case 2:
        showHelp(QStringLiteral("mv_help.chm"), QStringLiteral("Mitgliederverwaltung"));
        return;
    case 3:
        // showHelp does not use the topic, so this opens the same file as codes 1 and 2.
        showHelp(QStringLiteral("mv_help.chm"), QStringLiteral("Wettkampfteilnehmer"));
        return;
    case 29:
        showHelp(QStringLiteral("mv_upd_help.chm"), QStringLiteral("Mitgliederverwaltung"));
        return;
    case 4:
        // An area form that is already open stays as it is; no second one is requested.
        if (!openForm(QStringLiteral("frmopt")))
            ui::FormRegistry::instance().doform(QStringLiteral("frmopt"));
        return;
    case 100:
        askResetWkmeldg();
        return;
    case 101:
        showWkForm(QStringLiteral("frm_mann"), QStringLiteral("frm_Daten"));
        return;
    case 102:
        showWkForm(QStringLiteral("frm_Daten"), QStringLiteral("frm_mann"));
        return;
    case 103:
        showWkForm(QString(), QStringLiteral("frm_print"));
        return;
    case 104:
        showWkForm(QString(), QStringLiteral("frm_copy_mdax"));
        return;
    case 105:
        // The int overload of doFunction tests for a null set itself, so this code needs no check.
        doFunction(wkEntriesSet(), 5);
        return;
    default:
        return;
    }
}

// A missing page counts as 3, the tab with index 2. The result is true on every path, also without
// a form or with a code that fits nothing, so it does not tell whether something happened.
bool menu_mitgl(std::optional<int> page) {
    const int code = page.value_or(3);
    QWidget* editor = currentForm();
    if (!editor)
        return true;
    if (code == 50) {
        pressButton(editor, QStringLiteral("cmdFunktionen"));
    } else if (code == 51) {
        pressButton(editor, QStringLiteral("cmdMemo"));
    } else if (code < 50) {
        // Codes count pages from 1 and the tab widget from 0: with five tabs, code 5 selects index
        // 4 and code 6 is ignored.
        auto* pages = editor->findChild<QTabWidget*>();
        if (pages && code >= 1 && code <= pages->count())
            pages->setCurrentIndex(code - 1);
    }
    return true;
}

bool leaveTablesMode() {
    // Either form blocks leaving. The toolbar is added only after this test, so a refusal changes
    // nothing.
    if (openForm(QStringLiteral("frmtblview")) || openForm(QStringLiteral("frm_list"))) {
        ui::messageBox(QStringLiteral("Bitte zuerst alle Formulare schließen."), QStringLiteral("Schließen"),
                       ui::Icon::Information);
        return false;
    }
    if (app::hasOApp())
        app::oApp().add_toolbar(QStringLiteral("tlb_mv"));
    return true;
}

void menu_tbl(int code) {
    if (code == 1) {
        if (QWidget* explorer = openForm(QStringLiteral("FRMTBLVIEW")))
            bringToFront(explorer);
        else
            ui::FormRegistry::instance().doform(QStringLiteral("frmtblview"), {QStringLiteral("ALLE")});
    } else if (code == 5) {
        // The result can be dropped because leaveTablesMode shows its refusal itself.
        leaveTablesMode();
    }
}

bool m_txted(const QVariantList& args) {
    QWidget* form = checkedForm(args);
    if (!form)
        return false;
    const QString code = args.at(1).toString();
    // The test for an empty code guards at(0). Only the first character decides: "12" goes to the
    // form set as text, while "Name " is put into the letter as <<Name>>.
    if (!code.isEmpty() && code.at(0).isDigit()) {
        doFunction(formSetOf(form), code);
    } else if (QTextEdit* text = letterText(form)) {
        // insertText replaces the selection.
        text->textCursor().insertText(QStringLiteral("<<") + code.trimmed() + QStringLiteral(">>"));
    }
    return true;
}

bool m_wkexp(const QVariantList& args) {
    QWidget* form = checkedForm(args);
    if (!form)
        return false;
    // toInt gives 0 for a value that is not a number, and that 0 is forwarded like another code.
    doFunction(formSetOf(form), args.at(1).toInt());
    return true;
}

void registerDispatchers() {
    // A call without arguments becomes code 0, for which menu_allgem and menu_tbl do nothing;
    // AppQuit receives the 0.
    auto intArg = [](const QVariantList& args) { return args.isEmpty() ? 0 : args.at(0).toInt(); };
    app::Procedures::registerProcedure(QStringLiteral("menu_allgem"), [intArg](const QVariantList& args) {
        menu_allgem(intArg(args));
        return QVariant();
    });
    app::Procedures::registerProcedure(QStringLiteral("menu_mitgl"), [](const QVariantList& args) {
        // A missing argument is kept apart from 0 here: it selects the default page 3, while a
        // passed 0 selects no page.
        return QVariant(menu_mitgl(args.isEmpty() ? std::nullopt : std::optional<int>(args.at(0).toInt())));
    });
    app::Procedures::registerProcedure(QStringLiteral("menu_tbl"), [intArg](const QVariantList& args) {
        menu_tbl(intArg(args));
        return QVariant();
    });
    app::Procedures::registerProcedure(QStringLiteral("m_txted"),
                                       [](const QVariantList& args) { return QVariant(m_txted(args)); });
    app::Procedures::registerProcedure(QStringLiteral("m_wkexp"),
                                       [](const QVariantList& args) { return QVariant(m_wkexp(args)); });
    app::Procedures::registerProcedure(QStringLiteral("AppQuit"), [intArg](const QVariantList& args) {
        return QVariant(app::AppQuit(intArg(args)));
    });
}

} // namespace frame
