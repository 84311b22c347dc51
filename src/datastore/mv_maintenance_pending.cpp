// Interim definitions until the reorganisation and the structure update are built: they change
// nothing, so the start sequence can already run through its steps.
#include "datastore/mv_reindex.h"
#include "datastore/mv_update.h"

namespace datastore {

bool mv_reindex(bool) {
    return true;
}

void MvUpdate::m_update_view_wkmitgl() {}
void MvUpdate::m_update_view_vevorstand() {}
void MvUpdate::m_add_listen() {}
void MvUpdate::m_add_index(const QString&) {}
void MvUpdate::m_add_field(const QString&) {}
void MvUpdate::m_add_table() {}
void MvUpdate::m_add_table_mitglbh() {}
void MvUpdate::m_bereinige_status() {}
void MvUpdate::m_install_pdf_printer() {}

} // namespace datastore
