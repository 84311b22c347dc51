/*
 * Builds the program's toolbars in code. registerAll() files one builder function per toolbar
 * name; a builder receives a QToolBar, titles it and fills it from Button records, which
 * addButton() turns into actions with picture, text style and click handler. Handlers look up the
 * current form, the open forms and the App at the time of the click, so a toolbar holds no form
 * pointers of its own. Some builders also dock their bar and load the matching menu, and some
 * create buttons without handlers, which do nothing on a click until other code connects to them.
 */
#include "frame/toolbars.h"

#include "app/app.h"
#include "app/bars.h"
#include "app/constants.h"
#include "frame/dispatchers.h"
#include "frame/form_access.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea> // completes the form registry's host pointer
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace frame::toolbars {

namespace {

using Handler = std::function<void()>;

// Describes one button before it exists in a bar. A null folder stands for "bitmaps", while an
// empty but non-null one means the graphics folder itself, so QString() and "" are not
// interchangeable here.
struct Button {
    QString name;    // object name
    QString caption; // empty: picture only
    QString tooltip;
    QString picture; // file name
    QString folder;  // below graphics; "bitmaps" unless given
    Handler handler; // none: the button has no action of its own
    bool separatorBefore = true;
};

// Answers the resolved path of a picture, for example "bitmaps/outline" and "shot.bmp" looked up
// as "bitmaps/outline/shot.bmp" below the graphics folder. The result is empty when there is no
// graphics folder, no file name or no such file; addButton() then falls back to text.
QString pictureFile(const QString& folder, const QString& file) {
    const QString graphics = graphicsFolder();
    if (graphics.isEmpty() || file.isEmpty())
        return QString();
    const QString relative = folder.isEmpty() ? file : folder + '/' + file;
    return platform::paths::resolve(graphics, relative, platform::paths::EntryKind::File).value_or(QString());
}

void addButton(QToolBar* bar, const Button& button) {
    if (button.separatorBefore)
        bar->addSeparator();
    QAction* action = bar->addAction(button.caption);
    action->setObjectName(button.name);
    if (!button.tooltip.isEmpty())
        action->setToolTip(button.tooltip);
    const QString picture =
        pictureFile(button.folder.isNull() ? QStringLiteral("bitmaps") : button.folder, button.picture);
    // A file that exists but cannot be read as an image gives a null pixmap too, so both cases end
    // in the text fallback. A button without caption then shows its tooltip as text instead of
    // staying blank.
    const QPixmap pixmap = picture.isEmpty() ? QPixmap() : QPixmap(picture);
    if (!pixmap.isNull())
        action->setIcon(QIcon(pixmap));
    else if (button.caption.isEmpty())
        action->setText(button.tooltip);
    // Action and tool button carry the same object name, so a search for either type finds the
    // button. The style is chosen per button by what it really has: text only without an icon,
    // icon only without a caption, otherwise the text under the icon.
    if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        tool->setObjectName(button.name);
        if (action->icon().isNull())
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        else if (button.caption.isEmpty())
            tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        else
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    // The lambdas own a copy of the handler, because the Button record is gone by the time of a
    // click and the action may be deleted before the timer fires. Calling the handler directly
    // from triggered would let it destroy the bar that is still delivering the signal.
    if (button.handler) {
        // After the click has been handled: the handler may remove this very toolbar.
        const Handler handler = button.handler;
        QObject::connect(action, &QAction::triggered, action,
                         [handler](bool) { QTimer::singleShot(0, [handler] { handler(); }); });
    }
}

void addButtons(QToolBar* bar, const std::vector<Button>& buttons) {
    for (const Button& button : buttons)
        addButton(bar, button);
}

// Shorthand for the common case with a separator in front; callers that want buttons side by side
// clear separatorBefore afterwards. Leaving out the folder passes a null string and so selects
// "bitmaps".
Button button(const QString& name, const QString& caption, const QString& tooltip, const QString& picture,
              Handler handler, const QString& folder = QString()) {
    return Button{name, caption, tooltip, picture, folder, std::move(handler), true};
}

// Null without an App or when the App holds no form, so handlers check the result before they use
// it.
QWidget* currentForm() {
    return app::hasOApp() ? app::oApp()._o_form.data() : nullptr;
}

QWidget* openForm(const QString& name) {
    return ui::FormRegistry::instance().find(name);
}

// Name and arguments are captured by value when the bar is built, so this suits fixed arguments
// only. Values that depend on the current form have to be read inside the handler, as tlb_ve() and
// tlb_mitgl() do.
Handler doform(const QString& name, const QVariantList& args = {}) {
    return [name, args] { ui::FormRegistry::instance().doform(name, args); };
}

// Shows the named form when it is open, else opens it: each form exists once.
Handler showOrOpen(const QString& name) {
    return [name] {
        if (QWidget* form = openForm(name))
            bringToFront(form);
        else
            ui::FormRegistry::instance().doform(name);
    };
}

Handler addToolbar(const QString& name) {
    return [name] {
        if (app::hasOApp())
            app::oApp().add_toolbar(name);
    };
}

// Docks the bar at the top of its main window, shows it and loads its menu bar.
void dockAndLoad(QToolBar* bar, const QString& menu) {
    // A bar whose parent is not a main window is neither docked nor shown here, and no menu is
    // loaded for it.
    if (auto* window = qobject_cast<QMainWindow*>(bar->parentWidget())) {
        window->addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
        app::Bars::loadMenu(window, menu);
    }
}

void caption(QToolBar* bar, const QString& text = QStringLiteral("Toolbar1")) {
    bar->setWindowTitle(text);
}

// ---- the classes --------------------------------------------------------------------------------

void tlb_mv(QToolBar* bar) {
    // Buttons of the main bar open their forms through doform() on each click, without the check
    // for an open form that tlb_fibu() makes with showOrOpen(). cmdFibu is the exception: it asks
    // the App for another toolbar.
    caption(bar);
    addButtons(
        bar, {button("cmdMitglied", "Mitglied", "Mitgliedsdaten verwalten", "mitgl_16.bmp",
                     doform("frm_edit_mitgl")),
              button("cmdVerein", "Verein", "Vereinsdaten verwalten", "verein_16.bmp", doform("frm_tbl_ve")),
              button("cmdDalvenor", "An Dalvenor", "Export der Wettkampfteilnehmer", "scheibe.bmp",
                     doform("frm_wk_ergmldg")),
              button("cmdSchreiben", "Schreiben", "Brief-Assistent", "brief_16.bmp", doform("frm_txteditor")),
              button("cmdListen", "Listen", "Listen-Assistent", "listen_16.bmp", doform("frm_listen_print")),
              button("cmdFibu", "E/A Verw.", QString(), "beitrag.bmp", addToolbar("tlb_fibu")),
              button("cmdBeenden", "Beenden", "Anwendung beenden", "close.bmp",
                     [] { app::AppQuit(app::CANCEL_PROG); })});
    dockAndLoad(bar, QStringLiteral("mv_menu"));
}

QVariant clubNumber() {
    return fieldValue(currentForm(), QStringLiteral("ve"), QStringLiteral("venr"));
}

// Builds the club bar, whose forms get the number of the club shown in the current form as their
// first argument.
void tlb_ve(QToolBar* bar) {
    caption(bar);
    auto withClub = [](const QString& form, QVariantList extra) -> Handler {
        return [form, extra] {
            if (!currentForm())
                return;
            // The number is read at the click, so it follows the record then shown. Extra
            // arguments come after it: cmdWbk opens frm_edit_wbk with the club number, "*" and
            // "V".
            QVariantList args{clubNumber()};
            args.append(extra);
            ui::FormRegistry::instance().doform(form, args);
        };
    };
    addButtons(
        bar, {button("cmdVorstand", "Vorstand", QString(), "organigram.bmp", withClub("frm_vevorstand", {})),
              button("cmdWbk", "WBK's", QString(), "shot.bmp", withClub("frm_edit_wbk", {"*", "V"}),
                     "bitmaps/outline"),
              button("cmdAdressen", "Adressen", QString(), "verein_adr.bmp", withClub("frm_adr_ve", {}),
                     "bitmaps/outline"),
              button("cmdSchliessen", "Schließen", QString(), "close.bmp", [] {
                  // While frm_wbk is open the button does nothing. Otherwise it presses Command1
                  // in the member form frm_list, so that button's own handling runs instead of a
                  // plain close() on the current form.
                  if (openForm(QStringLiteral("frm_wbk")))
                      return;
                  QWidget* set = currentForm();
                  if (!set)
                      return;
                  QWidget* list = memberForm(set, QStringLiteral("frm_list"));
                  pressButton(list, QStringLiteral("Command1"));
              })});
}

// Builds the bookkeeping bar. Its forms go through showOrOpen(), so a second click brings the open
// form to the front.
void tlb_fibu(QToolBar* bar) {
    caption(bar);
    addButtons(
        bar,
        {button("cmdKontenrahmen", "Kontenrahmen", QString(), "tabelle.bmp", showOrOpen("frm_edit_konto")),
         button("cmdSteuer", "Steuersätze", QString(), "tabelle.bmp", showOrOpen("frm_edit_steuer")),
         button("cmdBuchen", "Buchen", QString(), "beitrag.bmp", showOrOpen("frm_buchen")),
         button("cmdKontenanzeige", "Kontenanzeige", QString(), "tabelle.bmp", showOrOpen("frm_finanzen")),
         button("cmdListen", "Listen", QString(), "listen_16.bmp", showOrOpen("frm_fibu_listen")),
         button("cmdSchliessen", "Schließen", QString(), "close.bmp", [] {
             if (!app::hasOApp())
                 return;
             // Mind the sense of the result: false from formsopen() is what blocks the change and
             // shows the message, and the bar stays. Only true lets tlb_mv be added.
             if (!app::oApp().formsopen()) {
                 ui::messageBox(QStringLiteral("Bitte zuerst alle offenen Formulare schließen."),
                                QStringLiteral("Hinweis"), ui::Icon::Information);
                 return;
             }
             app::oApp().add_toolbar(QStringLiteral("tlb_mv"));
         })});
    // A separator between the buttons, none before the first.
    const QList<QAction*> actions = bar->actions();
    // addButton() puts a separator before the first button too, because button() asks for one each
    // time.
    if (!actions.isEmpty() && actions.first()->isSeparator())
        bar->removeAction(actions.first());
}

void tlb_tbl(QToolBar* bar) {
    caption(bar);
    std::vector<Button> buttons{
        button("cmdExplorer", "Explorer", "Tabellenansicht", "explor_16.bmp",
               [] { check_form(QStringLiteral("frmtblview"), QStringLiteral("keine")); }),
        button("cmdSchliessen", "Schließen", QString(), "close.bmp", [] { leaveTablesMode(); })};
    // The flags have to be cleared before addButtons(), which reads them while it creates the
    // actions.
    for (Button& b : buttons)
        b.separatorBefore = false;
    addButtons(bar, buttons);
}

void tlb_wkexp_mldg(QToolBar* bar) {
    caption(bar);
    // The first name is the form to hide, the second the form to show. cmdMeldungen and
    // cmdMannschaft pass the same two names in opposite order and so switch between them; the
    // other buttons name no form to hide.
    auto show = [](const QString& hide, const QString& form) -> Handler {
        return [hide, form] { showWkForm(hide, form); };
    };
    // cmdMeldungen passes "" as folder, which is not null, so its picture is looked up directly in
    // the graphics folder and not in "bitmaps".
    addButtons(
        bar,
        {button("cmdNeu", "Neu", QString(), "new.bmp", [] { askResetWkmeldg(); }),
         button("cmdMeldungen", "Meldungen", QString(), "einz_neu_16.bmp", show("frm_mann", "frm_Daten"), ""),
         button("cmdMannschaft", "Mannschaft", QString(), "ma_test.bmp", show("frm_Daten", "frm_mann")),
         button("cmdDrucken", "Drucken", QString(), "print.bmp", show("", "frm_print")),
         button("cmdExpMldg", "Exp. Mldg.", QString(), "disk.bmp", show("", "frm_copy_mdax")),
         button("cmdExpErg", "Exp. Erg.", QString(), "disk.bmp", show("", "frmExportErgebnisse")),
         button("cmdSchliessen", "Schließen", QString(), "close.bmp",
                [] { doFunction(wkEntriesSet(), 5); })});
    dockAndLoad(bar, QStringLiteral("mv_wkexp_mldg"));
}

void tlb_txteditor(QToolBar* bar) {
    caption(bar, QStringLiteral("Toolbar - Texteditor"));
    // These buttons have neither caption nor handler: they show only their picture, with the
    // tooltip as fallback text, and a click does nothing until other code connects to the action
    // found by its object name.
    auto b = [](const QString& name, const QString& tooltip, const QString& picture, bool separator) {
        Button button{name, QString(), tooltip, picture, QString(), Handler(), separator};
        return button;
    };
    addButtons(bar, {b("cmdNew", "Neues Dokument...", "new.bmp", true),
                     b("cmdOpen", "Dokument öffnen...", "open.bmp", false),
                     b("cmdSave", "Änderungen speichern...", "disk.bmp", false),
                     b("cmdDelete", "Dokument löschen...", "del.bmp", false),
                     b("cmdPrint", "Dokument drucken...", "print.bmp", true),
                     b("cmdSPrint", "Seriendruck...", "s_print.bmp", false),
                     b("cmdFormat", "Eigenschaften...", "freifeld.bmp", true)});
    // Widgets added to the bar get no separator from addButton(), so the ones around the two boxes
    // are set by hand. The one after the font size comes from cmdBold, whose flag is true.
    bar->addSeparator();
    // Both boxes are created empty here; their object names are the handle for the code that fills
    // them.
    auto* fontName = new QComboBox(bar);
    fontName->setObjectName(QStringLiteral("cboFontName"));
    bar->addWidget(fontName);
    bar->addSeparator();
    auto* fontSize = new QComboBox(bar);
    fontSize->setObjectName(QStringLiteral("cboFontSize"));
    bar->addWidget(fontSize);
    // This second group has to follow the boxes, since the bar shows its contents in the order
    // they were added.
    addButtons(bar, {b("cmdBold", "Fett", "fett.bmp", true), b("cmdItalic", "Kursiv", "kursiv.bmp", false),
                     b("cmdUnderline", "Unterstrichen", "unterstr.bmp", false),
                     b("cmdLeft", "Links ausrichten", "links.bmp", true),
                     b("cmdCenter", "Zentriert ausrichten", "zenter.bmp", false),
                     b("cmdRight", "Rechts ausrichten ", "rechts.bmp", false),
                     b("cmdToLeft", "Einzug verkleinern", "nachlinks.bmp", true),
                     b("cmdToRight", "Einzug vergrößern", "nachrechts.bmp", false),
                     b("cmdBullet", "Aufzählungszeichen", "bullet.bmp", true),
                     b("cmdClose", "Texteditor schließen", "close.bmp", true)});
}

QVariant memberValue(const QString& field) {
    return fieldValue(currentForm(), QStringLiteral("mitgl"), field);
}

// Builds the member bar, whose buttons read the member from the mitgl fields of the current form
// at the click.
void tlb_mitgl(QToolBar* bar) {
    caption(bar);
    addButtons(bar, {button("cmdKonto", "Konto", "Beitragskonto", "konto.bmp",
                            [] {
                                // An account form the App already holds is reused: it comes to the
                                // front and its first item view, if there is one, gets the focus.
                                // It keeps the member it was opened with, as no arguments are
                                // passed on this path.
                                if (QWidget* account =
                                        app::hasOApp() ? app::oApp()._omitglkonto.data() : nullptr) {
                                    bringToFront(account);
                                    if (auto* grid = account->findChild<QAbstractItemView*>())
                                        grid->setFocus();
                                    return;
                                }
                                if (!currentForm())
                                    return;
                                // The order of the arguments counts, because the form receives
                                // them as a plain list: mid, then vname, then fname.
                                ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_mitgl_kto"),
                                                                    {memberValue(QStringLiteral("mid")),
                                                                     memberValue(QStringLiteral("vname")),
                                                                     memberValue(QStringLiteral("fname"))});
                            }),
                     button(
                         "cmdWbk", "WBK", QString(), "shot.bmp",
                         [] {
                             if (!currentForm())
                                 return;
                             // The same form as in tlb_ve(), but called with the member's mkqnr in
                             // first place and "M" in place of "V" in third.
                             ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_wbk"),
                                                                 {memberValue(QStringLiteral("mkqnr")),
                                                                  QStringLiteral("*"), QStringLiteral("M")});
                         },
                         "bitmaps/outline"),
                     button("cmdSchliessen", "Schließen", QString(), "close.bmp", [] {
                         // An open frm_wbk blocks this button as it does in tlb_ve(); here,
                         // however, the current form is closed directly.
                         if (openForm(QStringLiteral("frm_wbk")))
                             return;
                         if (QWidget* editor = currentForm())
                             editor->close();
                     })});
}

void tlb_wkexp(QToolBar* bar) {
    caption(bar);
    // The empty braces give an empty handler, so addButton() connects nothing for the buttons of
    // this bar. Clearing two flags leaves cmdSuchen without a leading separator and keeps
    // cmdWaehlen and cmdAbwaehlen together as a pair.
    Button search = button("cmdSuchen", "Suchen", QString(), "search.bmp", {});
    search.separatorBefore = false;
    Button mark = button("cmdWaehlen", "Wählen", QString(), "markalle.bmp", {});
    Button unmark = button("cmdAbwaehlen", "Abwählen", QString(), "nomarkalle.bmp", {});
    unmark.separatorBefore = false;
    addButtons(bar, {search, mark, unmark, button("cmdExport", "Export", QString(), "disk.bmp", {}),
                     button("cmdSchliessen", "Schließen", QString(), "close.bmp", {})});
}

void tlb_wkj(QToolBar* bar) {
    caption(bar);
    // As in tlb_wkexp(), no button has a handler. The single separator stands before
    // cmdSchliessen, and the first two buttons sit side by side.
    Button close = button("cmdAbschliessen", "Abschließen", QString(), "scheibe.bmp", {});
    close.separatorBefore = false;
    Button protocol = button("cmdProtokoll", "Protokoll", QString(), "prev.bmp", {});
    protocol.separatorBefore = false;
    addButtons(bar, {close, protocol, button("cmdSchliessen", "Schließen", QString(), "close.bmp", {})});
}

} // namespace

// Empty while no App is current; pictureFile() then finds no picture, and buttons built at that
// time show text only.
QString graphicsFolder() {
    return app::hasOApp() ? app::oApp().paths().graphics() : QString();
}

void check_form(const QString& formName, const QString& mode) {
    // Only the mode "keine", in upper or lower case, leads to an action; with another mode the
    // call has no effect.
    if (mode.compare(QStringLiteral("keine"), Qt::CaseInsensitive) != 0)
        return;
    // An open form is reused and its tree, when it has one, gets the focus, so the keyboard works
    // in it at once. Only without an open form is frmtblview opened, with the argument "ALLE".
    if (QWidget* form = openForm(formName)) {
        bringToFront(form);
        if (QWidget* tree = childNamed(form, QStringLiteral("oTree")))
            tree->setFocus();
        return;
    }
    ui::FormRegistry::instance().doform(QStringLiteral("frmtblview"), {QStringLiteral("ALLE")});
}

// Has to run before a toolbar is requested by name. The handlers above ask for tlb_mv and tlb_fibu
// with these same strings, so a renamed entry has to be changed there as well.
void registerAll() {
    app::Bars::registerToolbar(QStringLiteral("tlb_mv"), tlb_mv);
    app::Bars::registerToolbar(QStringLiteral("tlb_ve"), tlb_ve);
    app::Bars::registerToolbar(QStringLiteral("tlb_fibu"), tlb_fibu);
    app::Bars::registerToolbar(QStringLiteral("tlb_tbl"), tlb_tbl);
    app::Bars::registerToolbar(QStringLiteral("tlb_wkexp_mldg"), tlb_wkexp_mldg);
    app::Bars::registerToolbar(QStringLiteral("tlb_txteditor"), tlb_txteditor);
    app::Bars::registerToolbar(QStringLiteral("tlb_mitgl"), tlb_mitgl);
    app::Bars::registerToolbar(QStringLiteral("tlb_wkexp"), tlb_wkexp);
    app::Bars::registerToolbar(QStringLiteral("tlb_wkj"), tlb_wkj);
}

} // namespace frame::toolbars
