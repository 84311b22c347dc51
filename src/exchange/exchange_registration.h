// The forms of the association data exchange, registered by name for the menus.
#pragma once

namespace exchange {

void registerExchangeForms();

} // namespace exchange
