// The print preview: one page at a time with navigation, zoom and printing. Printing asks for
// the printer when the preview was opened with a printer prompt (through the chooser it was
// given, else QPrintDialog), else it prints on the default printer. The preview shows no message
// box of its own.
#pragma once

#include "report/Document.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(Document document, bool printPrompt = true, QWidget* parent = nullptr);

    bool printPrompt() const { return printPrompt_; }
    int pageCount() const { return int(document_.pages.size()); }
    int currentPage() const { return page_; } // 1-based; 0 without pages
    void setPage(int page);
    double zoom() const { return zoom_; } // 1.0 = 100 %
    void setZoom(double zoom);

    // Asks for the printer (and the pages) before printing; false cancels. The program passes its
    // dialog service, so that every printer question goes one way.
    using PrinterChooser = std::function<bool(QPrinter&)>;
    void setPrinterChooser(PrinterChooser choose) { chooser_ = std::move(choose); }

    // Prints (after the printer dialog when the preview prompts); false when cancelled or the
    // printer could not be opened.
    bool print();
    // Prints on the given printer without asking (also for tests with a PDF printer).
    bool printTo(QPrinter& printer, int from = 1, int to = 0);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first showing fits the window into the screen and the page into the window's width.
    void showEvent(QShowEvent* event) override;

private:
    Document document_;
    bool printPrompt_ = true;
    int page_ = 0;
    double zoom_ = 1.0;
    bool fitted_ = false;
    PrinterChooser chooser_;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* last_ = nullptr;

    void refresh();
};

} // namespace report
