#include "frame/frm_intro.h"

#include "frame/app.h"
#include "platform/AppPaths.h"
#include "platform/PathLookup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace frame {

FrmIntro::FrmIntro(const QString& graphicsFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frm_intro"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgIntro"));
    if (const auto path = platform::paths::resolve(graphicsFolder, QStringLiteral("schuetzen.jpg"),
                                                   platform::paths::EntryKind::File))
        picture->setPixmap(QPixmap(*path));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    timer_->setSingleShot(true);
    timer_->setInterval(kShowMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
}

void FrmIntro::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    timer_->start();
}

void FrmIntro::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

QWidget* FrmIntro::create(const QVariantList&) {
    const QString graphics =
        hasOApp() ? oApp().paths().graphics() : platform::AppPaths::fromEnvironment().graphics();
    auto* intro = new FrmIntro(graphics);
    return intro;
}

} // namespace frame
