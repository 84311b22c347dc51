// The competition configuration import: one configuration table of the association's Access
// database (one per championship level) taken into the area's table `KONFIG` through the user data
// source ZORV_KONF_MSAC and the remote view `a_conx`; the preparation of the competition members'
// export database WKEXP.MDB with its connection `WKExport`; the class `konfig` that the entries
// form carries, and the procedure `wk_mitgl`.
//
// The data source is registered for the installed Access driver unless a driver is given (the
// tests pass the SQLite ODBC driver). Paths reach a connection string or a data source only when
// they name an existing file and hold none of ";", "{", "}"; table names come only from the five
// configuration tables. `KONFIG` is emptied and refilled in one transaction: a failed import keeps
// the rows it had.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace engine {
class Database;
}

namespace competitions {

inline const QString kDsnKonfig = QStringLiteral("ZORV_KONF_MSAC");
// The configuration tables with their labels, in the chooser's order.
struct KonfigTabelle {
    const char* label;
    const char* table;
};
inline constexpr KonfigTabelle kKonfigTabellen[] = {{"Vereinsmeisterschaft", "CONV"},
                                                    {"Kreismeisterschaft", "CONK"},
                                                    {"Bezirkmeisterschaft", "CONB"},
                                                    {"Landesmeisterschaft", "CONL"},
                                                    {"Deutsche Meisterschaft", "COND"}};
// The chooser's answer when nothing was chosen, and `konfig`'s mark for it.
inline const QString kKeineWahl = QStringLiteral("X");

// Imports `table` of the Access file `mdb` into KONFIG (the messages of the import shown); `driver`
// empty: the installed Access driver. True on success.
bool konfig_import(engine::Database& db, const QString& table, const QString& mdb,
                   const QString& driver = {});

// Copies RES\WKEXP.ORG of the working folder to WKEXP.MDB beside the area's database and points
// the connection `WKExport` at it. True on success.
bool wk_mitgl_prepare(engine::Database& db);

// wk_mitgl(action, table name [, driver]): 1 prepares the export database, 3 imports the table
// after asking for the Access file; another action does nothing and answers true; without
// parameters "Übergabeparameter fehlt.".
bool wk_mitgl(const QVariantList& args);

class konfig {
public:
    // Only while an area is open (nullptr otherwise).
    static std::unique_ptr<konfig> create();

    // True when KONFIG is a table of the open area afterwards (made when missing, after a notice).
    bool m_konfig_table_found();
    // True when KONFIG holds a row.
    bool m_konfig_hat_daten();
    // The import of `_konfig_wahl` from `_path_konfig_mdb`, without a file dialog.
    bool m_konfig_import();

    QString _path_konfig_dbf;
    QString _konfig_wahl = kKeineWahl;
    QString _path_konfig_mdb;
    QString _driver; // the ODBC driver of the import; empty: the installed Access driver

private:
    konfig() = default;
};

// Registers wk_mitgl as a procedure and the chooser frm_konfig_wahl as a form.
void registerKonfig();

} // namespace competitions
