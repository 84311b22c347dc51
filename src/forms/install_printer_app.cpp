// install_printer on the application object.
#include "forms/install_printer.h"

#include "app/app.h"
#include "forms/pdf_output.h"
#include "platform/Printers.h"

namespace forms {

// The flag is passed by reference, so the three-argument overload writes the outcome straight into
// the application object.
int install_printer(const QString& name) {
    return install_printer(name, defaultGsFolder(), app::oApp().pdf_printer_treiber_ok);
}

// The returned position is dropped; the outcome stays in the application's flag.
void m_install_pdf_printer() {
    install_printer(platform::printers::kPdfPrinterName);
}

} // namespace forms
