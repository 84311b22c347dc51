/*
 * Gathers the reference table definitions in one list and finds a definition by the name of its
 * list form or edit form. Case and surrounding blanks are ignored, and an unknown name gives a
 * null pointer, which the caller must test.
 */
#include "reference/ref_table_def.h"

namespace reference {

const std::vector<const RefTableDef*>& allTables() {
    // Holds addresses, not copies, so the definitions must outlive the list.
    static const std::vector<const RefTableDef*> tables = {
        &tableAk(),  &tableAkhg(), &tableAs(),     &tableDz(),   &tableLi(),  &tableLidz(), &tableFkt(),
        &tableAbt(), &tableVb(),   &tableOrg(),    &tableSk(),   &tableSb(),  &tableBlz(),  &tableLa(),
        &tablePlz(), &tableGrp(),  &tableStatus(), &tableLvve(), &tableAdr(), &tableEh()};
    return tables;
}

const RefTableDef* tableByListForm(const QString& name) {
    for (const RefTableDef* d : allTables())
        if (d->listForm.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

const RefTableDef* tableByEditForm(const QString& name) {
    for (const RefTableDef* d : allTables())
        if (d->editForm.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

} // namespace reference
