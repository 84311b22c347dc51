// The splash form `frm_intro`: a borderless picture window centred on the screen that closes on a
// click or 5 seconds after it appeared.
#pragma once

#include <QWidget>

class QTimer;

namespace frame {

class FrmIntro : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowMs = 5000;

    explicit FrmIntro(const QString& graphicsFolder, QWidget* parent = nullptr);
    static QWidget* create(const QVariantList& args);

    QTimer* timer() const { return timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer* timer_;
};

} // namespace frame
