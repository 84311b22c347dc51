/*
 * Shows a splash picture for a limited time: the constructor builds the window and a stopped
 * single-shot timer, showEvent() places the window and starts the timer, and either the timeout or
 * a mouse press closes it.
 */
#include "frame/frm_intro.h"

#include "app/app.h"
#include "platform/AppPaths.h"
#include "platform/PathLookup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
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
    // Without the picture file the label stays empty, and the form still opens and closes as
    // usual.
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
    // Opened through the form registry it sits in a sub-window of the main window: that one loses
    // its title bar instead.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        sub && !(sub->windowFlags() & Qt::FramelessWindowHint)) {
        // Changing the window flags hides a visible window, so show() has to follow.
        sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        sub->adjustSize();
        sub->show();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Started here and not in the constructor, so the time counts from when the window appears;
    // showing it again restarts the count.
    timer_->start();
}

void FrmIntro::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

QWidget* FrmIntro::create(const QVariantList&) {
    // Falls back to the environment's paths, so the splash can also be built before the
    // application object exists.
    const QString graphics =
        app::hasOApp() ? app::oApp().paths().graphics() : platform::AppPaths::fromEnvironment().graphics();
    auto* intro = new FrmIntro(graphics);
    return intro;
}

} // namespace frame
