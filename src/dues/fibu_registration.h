// Registers the cash-book forms opened by name: the chart of accounts, the VAT rates, the finance
// settings, the journal, the booking-text picker, the evaluations and the account viewer.
#pragma once

namespace dues {

void registerFibuForms();

} // namespace dues
