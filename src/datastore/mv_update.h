// Structure update of the open area database, run once per program start after the area opened.
// Every step adds what is missing and never removes anything; no step throws or stops the start.
//
// The target layout of a table is its layout in the schema catalogue (area_schema.h) plus the
// additions that the program uses beyond what make_db creates (target_table()). The field, tag and
// table steps reconcile every area table against it, whatever table name the caller passes, so a
// second run finds nothing to do.
#pragma once

#include "engine/Database.h"
#include "engine/TableDef.h"

#include <QString>
#include <optional>
#include <vector>

namespace datastore {

class MvUpdate {
public:
    // Works on the application object's database (the open area) at the time of each call.
    MvUpdate();
    // Works on `db`'s schema `schema`; `pdfFlag` (may be null) receives the PDF printer's readiness.
    explicit MvUpdate(engine::Database& db, const QString& schema = engine::kAreaSchema,
                      bool* pdfFlag = nullptr);

    void m_update_view_wkmitgl();
    void m_update_view_vevorstand();
    void m_add_listen();
    void m_add_index(const QString& table);
    void m_add_field(const QString& table);
    void m_add_table();
    void m_add_table_mitglbh();
    void m_bereinige_status();
    void m_install_pdf_printer();

private:
    // The structure of a file at one moment: which file, on which connection, and its schema
    // version, which every change of a table, field or tag raises.
    struct Structure {
        const engine::Database* db = nullptr;
        QString file;
        int64_t version = 0;
        bool operator==(const Structure&) const = default;
    };
    using Step = engine::Status (*)(engine::Database&, const QString&);

    engine::Database* database() const;
    bool* pdfFlag() const;
    std::optional<Structure> structure(engine::Database& db) const;
    // Runs a reconciliation step unless it completed on the same structure before: a step that
    // completed leaves nothing for a second run to do until the structure changes.
    engine::Status reconcileOnce(engine::Database& db, std::optional<Structure>& done, Step step);

    engine::Database* db_ = nullptr;
    QString schema_;
    bool* pdfFlag_ = nullptr;
    bool useApp_ = false;
    std::optional<Structure> fieldsDone_, tagsDone_, tablesDone_;
};

// The layout the structure update brings a table to (catalogue layout plus additions); nullptr for
// a name that is no area table.
const engine::TableDef* target_table(const QString& name);
// The tags a table must carry by name: those of its target layout that the index rebuild's tag set
// also names (a table once rebuilt keeps the rebuild's variant of a tag; a tag the rebuild drops is
// not added back), plus the additions.
std::vector<engine::TagDef> required_tags(const QString& name);

// The six tags the member table receives when it carries exactly the eight tags of its creation.
const std::vector<engine::TagDef>& mitgl_extra_tags();
// Adds them when `mitgl` has exactly 8 tags; true when they were added.
engine::Result<bool> add_mitgl_extra_tags(engine::Database& db, const QString& schema);

// Reconciliation steps on one container; each adds only what is missing and reports the first
// error it met (it still goes on with the other tables).
engine::Status reconcile_fields(engine::Database& db, const QString& schema);
engine::Status reconcile_tags(engine::Database& db, const QString& schema);
// Creates every missing area table by its creation procedure and brings it to its target layout.
engine::Status reconcile_tables(engine::Database& db, const QString& schema);
// Tables, fields and tags in one go (run after every opening of an area).
engine::Status reconcile_structure(engine::Database& db, const QString& schema = engine::kAreaSchema);

// The check (and installation) of the program's PDF printer. It is filled in by the print output
// when that is available; until then the printer counts as not ready. It must not throw.
using PdfPrinterInstaller = bool (*)(const QString& printerName);
void set_pdf_printer_installer(PdfPrinterInstaller installer);
// Runs the installer (never throws); false when none is set or it fails.
bool install_pdf_printer(const QString& printerName);

namespace detail {
// The application object's database and PDF flag, reached through a pointer that the default
// constructor of MvUpdate installs (so that code working on its own database does not need it).
struct AppAccessResult {
    engine::Database* db = nullptr;
    bool* pdfFlag = nullptr;
};
using AppAccess = AppAccessResult (*)();
extern AppAccess g_appAccess;
} // namespace detail

} // namespace datastore
