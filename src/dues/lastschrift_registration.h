// Registers the direct-debit form and the bank picker with the form registry.
#pragma once

namespace dues {

void registerLastschriftForms();

} // namespace dues
