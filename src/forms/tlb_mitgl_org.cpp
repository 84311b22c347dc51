/*
 * Builds the toolbar from a table of buttons and connects each one in one of two ways. A button
 * with a page number calls the member editor by method name, so this code needs no knowledge of
 * the editor's class. A button with page 0 runs one of the three functions handed in by the
 * caller.
 */
#include "forms/tlb_mitgl_org.h"

#include "app/app.h"
#include "forms/buttonbar.h"

#include <QAction>

namespace forms {

tlb_mitgl_org::tlb_mitgl_org(Actions actions, QWidget* parent)
    : QToolBar(QStringLiteral("Toolbar1"), parent) {
    setObjectName(QStringLiteral("tlb_mitgl_org"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Konto stands in tenth place but has page 0, so no button asks for page 10 and Meldung goes
    // on with 11.
    const struct {
        const char* caption;
        const char* tip;
        int page; // 0: no page button
    } buttons[] = {{"Tabelle", "Tabellenansicht", 1},
                   {"Mitglied", "Einzelansicht", 2},
                   {"WK-Pass", "Wettkampfdaten", 3},
                   {"Verein", "Mitgliedschaften", 4},
                   {"Telefon", "Telefon, EMail...", 5},
                   {"Ehrung", "Ehrungen", 6},
                   {"Freifeld", "Freifelder", 7},
                   {"Sonstiges", "Sonstiges", 8},
                   {"Beitrag", "Mitgliederbeitrag", 9},
                   {"Konto", "", 0},
                   {"Meldung", "Verbandsmeldungen", 11},
                   {"WBK", "", 0},
                   {"Schließen", "", 0}};
    bool first = true;
    for (const auto& b : buttons) {
        if (!first)
            addSeparator();
        first = false;
        const QString caption = QString::fromUtf8(b.caption);
        QAction* a = addAction(caption);
        a->setObjectName(caption);
        if (*b.tip)
            a->setToolTip(QString::fromUtf8(b.tip));
        if (b.page > 0) {
            // Copied so that the lambda holds the number itself; `b` refers to an array that is
            // gone once the constructor returns.
            const int page = b.page;
            connect(a, &QAction::triggered, this, [page] {
                // The form is looked up at each click, so the toolbar may exist before the editor
                // does. Without a form the click does nothing.
                if (app::hasOApp() && app::oApp()._o_form)
                    QMetaObject::invokeMethod(app::oApp()._o_form.data(), "_activate_page_nr",
                                              Q_ARG(int, page));
            });
        } else {
            // Any page 0 button other than Konto and WBK falls through to schliessen, so a new one
            // needs its own case here.
            std::function<void()> fn = caption == QLatin1String("Konto") ? actions.konto
                                       : caption == QLatin1String("WBK") ? actions.wbk
                                                                         : actions.schliessen;
            connect(a, &QAction::triggered, this, [fn] {
                // A caller may leave actions out, and calling an empty std::function would throw.
                if (fn)
                    fn();
            });
        }
    }
}

} // namespace forms
