/*
 * Shows a report one page at a time as an image in a scroll area and sends the same document to a
 * printer. Buttons and keys lead to setPage, the zoom box to setZoom; both clamp their value,
 * store it in page_ or zoom_ and call refresh, which renders the picture and sets the buttons from
 * those two fields. The constructor creates the widgets before it connects them, and the first
 * showing fits window and zoom through the zoom box's own signal. print settles printer and page
 * range, then hands over to printTo.
 */
#include "report/ReportPreview.h"

#include "report/PainterBackend.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace report {
namespace {

// Screen resolution of the page at 100 %.
constexpr double kScreenDpi = 96.0;

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ReportPreview::ReportPreview(Document document, bool printPrompt, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), printPrompt_(printPrompt) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Seitenansicht"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    first_ = makeButton(QStringLiteral("|<"), QStringLiteral("cmdFirst"), this);
    prev_ = makeButton(QStringLiteral("<"), QStringLiteral("cmdPrev"), this);
    next_ = makeButton(QStringLiteral(">"), QStringLiteral("cmdNext"), this);
    last_ = makeButton(QStringLiteral(">|"), QStringLiteral("cmdLast"), this);
    first_->setToolTip(QStringLiteral("Erste Seite"));
    prev_->setToolTip(QStringLiteral("Vorige Seite"));
    next_->setToolTip(QStringLiteral("Nächste Seite"));
    last_->setToolTip(QStringLiteral("Letzte Seite"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("cboZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    // Index 2 is the 100 % entry and agrees with the initial zoom_ of 1.0.
    zoomBox_->setCurrentIndex(2);
    auto* printButton = makeButton(QStringLiteral("Drucken"), QStringLiteral("cmdPrint"), this);
    auto* closeButton = makeButton(QStringLiteral("Schließen"), QStringLiteral("cmdClose"), this);
    bar->addWidget(first_);
    bar->addWidget(prev_);
    bar->addWidget(pageLabel_);
    bar->addWidget(next_);
    bar->addWidget(last_);
    bar->addSpacing(12);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(closeButton);
    layout->addLayout(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrPage"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    image_ = new QLabel(scroll_);
    image_->setObjectName(QStringLiteral("lblPageImage"));
    // The scroll area does not size this label itself (widgetResizable stays off), so refresh has
    // to.
    scroll_->setWidget(image_);
    layout->addWidget(scroll_, 1);

    connect(first_, &QPushButton::clicked, this, [this] { setPage(1); });
    // No bounds check is needed here, since setPage clamps: on page 1 this asks for 0 and stays on
    // 1.
    connect(prev_, &QPushButton::clicked, this, [this] { setPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { setPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { setPage(pageCount()); });
    // Connected only after the list is filled: the first item added becomes current, and the
    // signal would run setZoom(0.5) and refresh while image_ is still null.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toDouble()); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    resize(900, 1000);
    page_ = pageCount() > 0 ? 1 : 0;
    refresh();
}

void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fitted_)
        return;
    // Later showings keep the size and zoom the user chose, and "Seitenbreite" enters the list
    // only once.
    fitted_ = true;
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect free = shown->availableGeometry();
        const QSize size = this->size().boundedTo(free.size() - QSize(16, 48));
        if (size != this->size())
            resize(size);
        // frameGeometry includes the title bar and borders, which size() leaves out.
        if (!free.contains(frameGeometry()))
            move(free.center() - rect().center());
    }
    // The whole width of the page is in sight: "Seitenbreite" is the first choice of the list.
    const double pageInches = document_.pageWidth / 10000.0;
    if (pageInches <= 0)
        return;
    // A page taller than the window brings the vertical scroll bar, which takes from the width.
    const int bar =
        scroll_->verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The viewport is already narrower when the scroll bar is visible; otherwise its width is
    // taken off in advance.
    const int room = scroll_->viewport()->width() - bar - 4;
    // Page pixels at 100 % are inches times 96: a pageWidth of 80000 is 8 inches or 768 pixels, so
    // a room of 864 gives 1.125. The limits equal those of setZoom, so the value stored in the
    // list is the one setZoom keeps.
    const double fit = std::clamp(room / (pageInches * kScreenDpi), 0.1, 8.0);
    zoomBox_->insertItem(0, QStringLiteral("Seitenbreite"), fit);
    // Selecting the entry emits currentIndexChanged, which applies the zoom through setZoom.
    zoomBox_->setCurrentIndex(0);
}

void ReportPreview::setPage(int page) {
    if (pageCount() == 0)
        return;
    // std::clamp needs its lower bound not above the upper one, hence the return above when there
    // are no pages.
    page = std::clamp(page, 1, pageCount());
    if (page == page_)
        return;
    page_ = page;
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (zoom == zoom_)
        return;
    // Stored before the box is touched: setCurrentIndex calls setZoom again through the signal,
    // and that inner call must find the zoom unchanged and return.
    zoom_ = zoom;
    const int index = zoomBox_->findData(zoom);
    if (index >= 0 && index != zoomBox_->currentIndex())
        zoomBox_->setCurrentIndex(index);
    refresh();
}

void ReportPreview::refresh() {
    const int count = pageCount();
    pageLabel_->setText(QStringLiteral("Seite %1 von %2").arg(page_).arg(count));
    first_->setEnabled(page_ > 1);
    prev_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < count);
    last_->setEnabled(page_ < count);
    // Rendered in device pixels: zoom 1.5 on a screen with ratio 2 gives 96 * 1.5 * 2 = 288 dpi.
    const double dpi = kScreenDpi * zoom_ * devicePixelRatioF();
    QImage image = renderPage(document_, page_ - 1, dpi);
    // Tells Qt the picture's density, so it takes up the size of the zoom alone and the extra
    // pixels go into sharpness.
    image.setDevicePixelRatio(devicePixelRatioF());
    image_->setPixmap(QPixmap::fromImage(image));
    image_->resize(image_->sizeHint());
}

bool ReportPreview::printTo(QPrinter& printer, int from, int to) {
    return printDocument(document_, printer, from, to);
}

bool ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_.title);
    if (printPrompt_) {
        if (chooser_) {
            if (!chooser_(printer))
                return false;
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setWindowTitle(QStringLiteral("Drucken"));
            // The upper limit stays at least 1, so the range is valid for a document without pages
            // too.
            dialog.setMinMax(1, std::max(1, pageCount()));
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
        // The chooser and the dialog both leave their choice in the printer, so the range is read
        // from there whichever of them asked.
        if (printer.printRange() == QPrinter::PageRange)
            return printTo(printer, printer.fromPage(), printer.toPage());
        if (printer.printRange() == QPrinter::CurrentPage)
            return printTo(printer, page_, page_);
    }
    // Reached without a prompt, or when neither a page range nor the current page was chosen;
    // printTo then gets its default bounds 1 and 0.
    return printTo(printer);
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        setPage(page_ - 1);
        return;
    case Qt::Key_Home:
        setPage(1);
        return;
    case Qt::Key_End:
        setPage(pageCount());
        return;
    default:
        // Keys not handled here keep their dialog meaning, such as Escape closing the window.
        QDialog::keyPressEvent(event);
    }
}

} // namespace report
