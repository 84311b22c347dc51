// The program's PDF printer "ZORV-PDF": whether PDF output works in this run.
//
// The printer is the report engine's PostScript back end together with a working Ghostscript. The
// program's printer list holds "ZORV-PDF" when a one-page test report converts to a PDF; the test
// runs once per program run. install_printer, the last step of the structure update at start, looks
// the printer up and records the outcome in oApp.pdf_printer_treiber_ok; when the printer is missing
// it tells the user that PDF output is not possible. No system printer is installed.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace forms {

// Converts a one-page test report to PDF in `gsFolder` (its temporary files are removed again).
// `why`, when given, receives the listener's error text on failure.
bool testPdfConversion(const QString& gsFolder, QString* why = nullptr);

// The program's printer list: {"ZORV-PDF"} when the test conversion works, empty when it does not,
// nullopt when the test could not be carried out (no Ghostscript folder). The test runs at the first
// call of the run; later calls answer the same.
std::optional<QStringList> pdfPrinterList(const QString& gsFolder);
// Makes the next pdfPrinterList() test again (a test's clean start).
void forgetPdfPrinterCheck();

// Looks the printer up; sets `flag` true when it is present, else false after the message
// "Installation des ZORV-PDF Druckers konnte nicht abgeschlossen werden." / "PDF-Druck ist aktuell
// nicht möglich." (caption "Hinweis"). An unreadable printer list counts as "not installed". Answers
// is_printer's answer: the printer's position when present, else 0 (or 9 for an unreadable list).
int install_printer(const QString& name, const QString& gsFolder, bool& flag);

// The same on the application: the Ghostscript folder of the working folder, the flag
// oApp().pdf_printer_treiber_ok.
int install_printer(const QString& name);

// The structure update's last step: install_printer("ZORV-PDF"). Never stops the start.
void m_install_pdf_printer();

} // namespace forms
