// Registers the cash-book forms opened by name: the chart of accounts, the VAT rates, the finance
// settings, the journal and the booking-text picker.
#pragma once

namespace dues {

void registerFibuForms();

} // namespace dues
