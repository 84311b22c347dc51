// Structure update of the open area database, run once per program start after the area opened.
// Every step adds what is missing and never removes anything; no step throws or stops the start.
#pragma once

#include <QString>

namespace datastore {

class MvUpdate {
public:
    void m_update_view_wkmitgl();
    void m_update_view_vevorstand();
    void m_add_listen();
    void m_add_index(const QString& table);
    void m_add_field(const QString& table);
    void m_add_table();
    void m_add_table_mitglbh();
    void m_bereinige_status();
    void m_install_pdf_printer();
};

} // namespace datastore
