// The list wizard's last step: the print procedures of the eight data pools (preview, HTML file,
// PDF document through the pool's list layout), the output step they share and the export of a
// list as CSV or Excel 5.0 file. The print procedures run over `curKurzListe` in the area's data
// session and close it again, whatever happened; the export writes the query's rows as they come.
#pragma once

#include "engine/EngineError.h"
#include "lists/list_queries.h"

#include <QString>

namespace lists {

class FrmListenPrint;

// The wizard's current choices for a list of `pool`; a condition outside the filter grammar is
// refused.
engine::Result<ListChoices> listChoices(const FrmListenPrint& w, const QString& pool, bool forExport);

// The print procedure `procedure` (m_print_mitglieder, m_print_funktionen, …) of `pool`; its
// name is the one an error box reports.
void m_print_list(FrmListenPrint& w, const QString& pool, const QString& procedure);
// The output step over the open `curKurzListe` with the layout `lcReport`.
void m_liste_ausgeben(FrmListenPrint& w, const QString& lcReport);
// The export: lcExportArt "CSV" or "XLS", lcDataPool the pool's name.
void m_export_mitglieder(FrmListenPrint& w, const QString& lcExportArt, const QString& lcDataPool);

// Registers the print procedures and m_export_mitglieder by name (each takes the wizard as its
// last argument, a QObject*).
void registerListOutputs();

} // namespace lists
