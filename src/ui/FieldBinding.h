// Controls bound to a cursor field: a text box, a check box or a combo box shows the field of the
// cursor's current row (text trimmed, dates German, money with two decimals) and writes what the
// user entered back through the cursor (text cut to the field's width). The binding follows the
// record pointer; it must not outlive its cursor's close.
#pragma once

#include "engine/Cursor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace ui {

class FieldBinding : public QObject {
    Q_OBJECT
public:
    // The text box takes the field's width as its maximum length; written on editingFinished.
    FieldBinding(engine::Cursor& cursor, const QString& field, QLineEdit* edit, QObject* parent = nullptr);
    // Written when toggled.
    FieldBinding(engine::Cursor& cursor, const QString& field, QCheckBox* box, QObject* parent = nullptr);
    // The value of an entry is its item data, or its text when it has none; written on activation.
    FieldBinding(engine::Cursor& cursor, const QString& field, QComboBox* combo, QObject* parent = nullptr);
    ~FieldBinding() override;

    // The control shows the current row's value. A text box on a page or in a group that is
    // hidden is set when that is shown again (laying out its text is the dearest part of a move
    // through the records); a box with typed text not yet left is set at once.
    void refresh();
    void flush();           // a text box still waiting for its page is set now
    engine::Status write(); // the control's value into the cursor
    // Asked when a value is to be written while the cursor stands on no row: true when it made a
    // row (a new record) to write into, false leaves the cursor as it is.
    void setRowStarter(std::function<bool()> start) { rowStarter_ = std::move(start); }
    engine::Status lastError() const { return lastError_; }
    QString field() const { return field_; }

signals:
    void writeFailed(const QString& message);

private:
    FieldBinding(engine::Cursor& cursor, const QString& field, QWidget* w, QObject* parent);
    engine::Result<engine::Value> parse(const QString& text) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stopWaiting();
    void showNow();

    engine::Cursor* cursor_;
    QString field_;
    int fieldIndex_;
    QPointer<QWidget> widget_;
    int listener_ = 0;
    bool writing_ = false;
    QPointer<QWidget> waitingOn_; // the hidden widget whose showing sets the box
    engine::Status lastError_;
    std::function<bool()> rowStarter_;
};

} // namespace ui
