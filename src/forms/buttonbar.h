// A row of picture buttons without captions (the tool tip is the only text) in a frame, as the
// edit forms' bars are built. Every button's click runs the bar's default action for it unless
// the form put a handler of its own in its place; such a handler may still run the default
// action through runDefault (forms extend single buttons that way, or switch them off).
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace forms {

class rahmen_3d;

// A picture of the program's graphics folder ("zorv.ico"), of its bitmaps folder (barPicture);
// an empty icon when it is missing.
QIcon graphicsPicture(const QString& relative);
QIcon barPicture(const QString& file);

// Puts the focus into the first box of `form` (in Tab order) that takes typing or a choice, unless
// it is in such a box of the form already. "Neuen Datensatz anfügen" ends with it.
void focusFirstField(QWidget* form);

class ButtonBar : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;

    explicit ButtonBar(QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const;
    // Replaces the click of a button; an empty handler brings the default action back.
    void setClick(const QString& name, Handler handler);
    // What a click on the button does now (the form's handler, else the default action).
    bool click(const QString& name);
    // The bar's own action for the button.
    virtual bool runDefault(const QString& name) = 0;
    // The bar and its frame take the width of the form (called when the form is resized).
    void Resize();

protected:
    QPushButton* addButton(const QString& name, const QString& picture, const QString& toolTip);
    void addStretch();

private:
    QHBoxLayout* layout_;
    rahmen_3d* frame_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, Handler> handlers_;
};

} // namespace forms
