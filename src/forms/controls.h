// The small controls every form is built from. They carry almost no state; what they do depends
// on the form that holds them.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace forms {

// "Schließen": a click closes the form that holds it. A form may put its own click in place
// (setClick), for instance to hide instead or to set a result first.
class cmd_exit : public QPushButton {
    Q_OBJECT
public:
    explicit cmd_exit(QWidget* parent = nullptr);
    void setClick(std::function<void()> click) { click_ = std::move(click); }
    void closeForm(); // the default click

private:
    std::function<void()> click_;
};

class lbl : public QLabel {
    Q_OBJECT
public:
    explicit lbl(const QString& caption = {}, QWidget* parent = nullptr) : QLabel(caption, parent) {}
};

// The frame drawn around a group of controls.
class rahmen_3d : public QFrame {
    Q_OBJECT
public:
    explicit rahmen_3d(QWidget* parent = nullptr);
};

class chk : public QCheckBox {
    Q_OBJECT
public:
    explicit chk(const QString& caption = {}, QWidget* parent = nullptr) : QCheckBox(caption, parent) {}
};

// Drop-down list: only entries of the list can be chosen.
//
// A list read from a table that has no rows yet cannot be chosen from. With its source set, opening
// such a list reads it again (the table may have got rows meanwhile); when it is still empty, the
// box says which table is empty and offers to open that table in the table box.
class cbo : public QComboBox {
    Q_OBJECT
public:
    explicit cbo(QWidget* parent = nullptr) : QComboBox(parent) { setEditable(false); }

    // The table behind the list: its name as the table box shows it ("Länder"), the list form that
    // keeps it ("frm_as_la"), and how the list is read (it appends the entries).
    void setSource(const QString& tableCaption, const QString& listForm, std::function<void(cbo&)> fill);
    // Whether the list holds an entry that shows a text.
    bool hasChoices() const;
    // Reads an empty list again from its source (nothing chosen afterwards); answers hasChoices().
    bool fillWhenEmpty();
    void showPopup() override;

private:
    QString tableCaption_;
    QString listForm_;
    std::function<void(cbo&)> fill_;
};

// The address line "PLZ / Ort" (country, postcode, place side by side): each box says what it holds
// (tool tip and grey placeholder "Land", "PLZ", "Ort"), the country and postcode boxes are as wide
// as their texts need, and Tab walks the three in the order they stand.
void markAddressLine(QLineEdit* land, QLineEdit* plz, QLineEdit* ort);

// "Die Tabelle <caption> enthält noch keine Einträge." with the question whether to open it in the
// table box; Yes opens the table box on the list form `listForm` (and answers true).
bool offerEmptyTable(const QString& tableCaption, const QString& listForm);

// Text box that selects its whole content when entered (typing replaces the old value) and is
// yellow while it has the focus.
class txt : public QLineEdit {
    Q_OBJECT
public:
    static inline const QColor kFocusColor{255, 255, 0};

    explicit txt(QWidget* parent = nullptr);
    QColor noldbackcolor; // the background it had when it was created

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setBackground(const QColor& c);
    bool selectOnRelease_ = false;
};

// A display field: takes the focus and lets its text be selected and copied, not changed.
class txt_reo : public txt {
    Q_OBJECT
public:
    explicit txt_reo(QWidget* parent = nullptr) : txt(parent) { setReadOnly(true); }
};

// The empty area in which the label printing form draws its preview.
class _cont_preview : public QWidget {
    Q_OBJECT
public:
    explicit _cont_preview(QWidget* parent = nullptr) : QWidget(parent) {}
};

// "...": opens the picker frm_sel_divers modally with the holding form and `_value`, and puts the
// picker's answer into the form's property "_return".
class cmd_sel : public QPushButton {
    Q_OBJECT
public:
    explicit cmd_sel(QWidget* parent = nullptr);
    QVariant _value;
    void pick(); // the default click
};

// The form whose tree `oTree` a treesearch searches shows a node's data through NodeClick.
class TreeNodeClick {
public:
    virtual ~TreeNodeClick() = default;
    virtual void NodeClick(QTreeWidgetItem* node) = 0;
};

// Nodes are visited in the order they were added. Trees filled level by level stamp each new
// node with noteAdded; unstamped nodes follow in the tree's own order.
class treesearch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAddedOrderRole = Qt::UserRole + 77;
    static void noteAdded(QTreeWidgetItem* node);
    // Every node of the tree in the order the nodes were added (nodes not noted last).
    static std::vector<QTreeWidgetItem*> nodesInAddedOrder(QTreeWidget* tree);
    // Reserves the next `count` stamps for nodes that answer the role themselves; the first.
    static int reserveAdded(int count);

    explicit treesearch(QWidget* parent = nullptr);
    txt* txt_search_string;
    QPushButton* cmdSearch;
    lbl* lbl1;

    void search(); // the click of cmdSearch

private:
    QTreeWidget* tree();
};

// Makes a number box (a line edit or a spin box) select its whole text whenever it is entered, by
// keyboard or by a mouse click, so that typing replaces the "0" it is prefilled with.
void selectOnEntry(QWidget* box);

} // namespace forms
