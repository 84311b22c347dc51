// Registers the forms of the reference tables by name: the table box and, per table, its list form
// and its edit form.
#pragma once

namespace reference {

void registerReferenceForms();

} // namespace reference
