/*
 * Shows how far a long run has come as an action text, a bar over a fixed track and a percentage.
 * m_init fixes the largest value and from it the pixels per unit; every m_refresh then turns the
 * current value into a bar width and a percentage text. Call m_init before m_refresh: until then
 * the unit is 0, so the bar stays hidden and the text reads 0.
 */
#include "forms/fortschritt.h"

#include "forms/fenster_verwalten.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace forms {

namespace {

constexpr int kLeft = 12;
constexpr int kBarHeight = 18;

} // namespace

Fortschritt::Fortschritt(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fortschritt"));
    setWindowTitle(QStringLiteral("..."));

    lbAktion_ = new QLabel(QStringLiteral("Berabeitung läuft..."), this);
    lbAktion_->setObjectName(QStringLiteral("lbAktion"));
    lbAktion_->setGeometry(kLeft, 10, kTrackWidth, 20);

    track_ = new QFrame(this);
    track_->setObjectName(QStringLiteral("rahmen_3d2"));
    track_->setFrameShape(QFrame::Box);
    track_->setFrameShadow(QFrame::Sunken);
    track_->setGeometry(kLeft, 36, kTrackWidth, kBarHeight);

    // Created after the track and placed on the same spot, so it is stacked above it. It stays
    // hidden while its width is 0.
    bar_ = new QFrame(this);
    bar_->setObjectName(QStringLiteral("_fortschritt"));
    bar_->setFrameShape(QFrame::NoFrame);
    bar_->setAutoFillBackground(true);
    QPalette pal = bar_->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    bar_->setPalette(pal);
    bar_->setGeometry(kLeft, 36, 0, kBarHeight);
    bar_->hide();

    lbProzent_ = new QLabel(QStringLiteral("0 %"), this);
    lbProzent_->setObjectName(QStringLiteral("lbProzent"));
    lbProzent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbProzent_->setGeometry(kLeft + kTrackWidth - 60, 60, 60, 20);

    setFixedSize(kLeft * 2 + kTrackWidth, 90);
}

// Bar and percentage keep their last state until the next m_refresh.
void Fortschritt::m_init(double largest, const QString& text) {
    // A run without rows still shows a sensible form instead of dividing by zero.
    _max_value = largest > 0 ? largest : 1;
    lbAktion_->setText(text);
    m_berechne_teiler();
}

void Fortschritt::m_berechne_teiler() {
    _teiler = _max_value > 0 ? kTrackWidth / _max_value : 0;
}

// With a largest value of 163 one unit is 2 pixels, so 50 gives 100. Values outside the range are
// cut to the track; percentText does not cut them.
int Fortschritt::barWidth(double value) const {
    return std::clamp(int(std::lround(_teiler * value)), 0, kTrackWidth);
}

QString Fortschritt::percentText(double value) const {
    const long percent = _max_value > 0 ? std::lround(value / _max_value * 100) : 0;
    return QStringLiteral("%1 %").arg(percent, 3);
}

void Fortschritt::m_refresh(double value, const QString& text) {
    _akt_value = value;
    lbAktion_->setText(text);
    const int width = barWidth(value);
    bar_->setGeometry(track_->x(), track_->y(), width, kBarHeight);
    bar_->setVisible(width > 0);
    lbProzent_->setText(percentText(value));
    // A busy loop may not return to the event loop, so the form paints at once. After a click has
    // closed it, the run goes on without painting.
    if (isVisible())
        repaint();
}

void Fortschritt::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void Fortschritt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the first show only; a later show keeps the position.
    if (!centred_) {
        centred_ = true;
        centerWindow(this);
    }
}

} // namespace forms
