// The competition-entry form set `frm_wk_ergmldg`: the workbench on which the entries of the
// area's members for a competition are assembled. While it is open it holds the entry tables
// `wkmeldg` and `wkausw` to itself (in this program and against other programs on the area), keeps
// the tables it reads open in the shared data session, and puts the entries toolbar and menu bar in
// place of the main ones; closing it gives everything back.
//
// The set is a hidden widget: `oApp()._o_form` holds it, the entries toolbar and menus reach it
// through `_do_function` and `m_reset_wkmeldg`. Its forms carry it in their "formSet" property;
// `frm_Daten` is the one it shows at start. The set's other forms are created at opening from the
// form registry by their names, with the set as their argument, when a factory is registered.
#pragma once

#include "competitions/wk_uebernahme.h"
#include "engine/Lease.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace app {
class App;
}
namespace engine {
class Database;
class DataSession;
} // namespace engine

namespace competitions {

class frm_daten;

class frm_wk_ergmldg : public QWidget {
    Q_OBJECT
public:
    // The form set opened (frm_Daten shown); nullptr when it cannot hold its tables or an engine
    // error stops the opening (the user has been told; nothing of the opening is left).
    static frm_wk_ergmldg* open(app::App& app);
    ~frm_wk_ergmldg() override;

    // The function codes of the toolbar and the menus; 5 closes the set, every other code does
    // nothing.
    Q_INVOKABLE void _do_function(int code);
    // Empties both entry tables and rebuilds the entries tree.
    Q_INVOKABLE void m_reset_wkmeldg();
    // Compares the year chosen in frm_Daten with the area's competition year: a different year
    // shows the red warning and disables the result box.
    Q_INVOKABLE void m_check_wkjahr();
    // Fills the two class lists with the standard (0) or the bow classes (1).
    Q_INVOKABLE void m_get_klassen(int kind);

    frm_daten* daten() const { return daten_; }
    // A form of the set by name (frm_Daten, frm_mann, ...); nullptr when the set has none.
    QWidget* form(const QString& name) const;
    engine::Database& database() const;
    engine::DataSession& session() const;
    app::App& application() const { return app_; }
    // The session's cursors on the entry tables read them again (after a change was stored).
    void tablesChanged();
    bool closing() const { return closing_; }

    // ---- state ----------------------------------------------------------------------------------
    struct Klasse {
        QString ak;
        QString akbez;
        QString akprim;
    };
    std::vector<wk::MitgliedZeile> _amitglieder; // the member list of frm_Daten
    std::vector<Klasse> _ak_id;                  // the class list by code
    std::vector<Klasse> _ak_bez;                 // the class list by name
    int _ebene = 0;                              // level computed with the last receiving unit
    QString _dzak;                               // filter value of the entries filter
    // Report variables that the list printing fills.
    QString _ve;
    QString _ListTitel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frm_wk_ergmldg(app::App& app);
    bool holdTables();
    void releaseTables();
    void openOtherForms();
    void close_();

    app::App& app_;
    std::vector<engine::Lease> leases_;
    QStringList ownAliases_; // aliases this set opened in the shared session
    QPointer<frm_daten> daten_;
    std::vector<QPointer<QWidget>> others_;
    bool closing_ = false;
};

} // namespace competitions
