/*
 * Keeps the default hook in a function-local static, created on first use, and answers false for
 * an empty hook instead of calling it.
 */
#include "forms/printhook.h"

namespace forms {

PrintHook& defaultPrintHook() {
    static PrintHook hook;
    return hook;
}

void setDefaultPrintHook(PrintHook hook) {
    defaultPrintHook() = std::move(hook);
}

bool printWith(const PrintHook& hook, const QString& report, const engine::Filter& filter) {
    return hook ? hook(report, filter) : false;
}

} // namespace forms
