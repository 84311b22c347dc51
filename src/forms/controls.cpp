/*
 * Gives the small form controls their behaviour: closing the form, refilling and offering empty
 * lists, selecting text on entry, picking a value and searching a tree. Controls that act on their
 * form look it up through holdingForm when they are used, so they keep no pointer to it and work
 * in a separate window as well as in the main window's area. The tree search visits nodes by
 * stamps drawn from one counter that all trees share.
 */
#include "forms/controls.h"

#include "forms/buttonbar.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QAbstractSpinBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace forms {

namespace {

// The form that holds `w`: its window, or, inside the main window's area, the widget that the
// sub-window carries (window() would be the main window there).
QWidget* holdingForm(QWidget* w) {
    // Climbs from the widget itself and stops below a QMdiSubWindow, so the result there is the
    // form and not its sub-window frame. closeForm relies on this when it looks at the form's
    // parent.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p->parentWidget()))
            return p;
    return nullptr;
}

} // namespace

// Fills the list at once. The fill function is kept, because fillWhenEmpty calls it again later.
void cbo::setSource(const QString& tableCaption, const QString& listForm, std::function<void(cbo&)> fill) {
    tableCaption_ = tableCaption;
    listForm_ = listForm;
    fill_ = std::move(fill);
    if (fill_)
        fill_(*this);
}

// Entries that are blank or hold only spaces do not count, so a list with a single empty entry is
// still treated as empty.
bool cbo::hasChoices() const {
    for (int i = 0; i < count(); ++i)
        if (!itemText(i).trimmed().isEmpty())
            return true;
    return false;
}

bool cbo::fillWhenEmpty() {
    if (!hasChoices() && fill_) {
        // The fill function appends, so blank entries left from the last fill would otherwise
        // stand twice.
        clear();
        fill_(*this);
        // Nothing is chosen until the user picks an entry.
        setCurrentIndex(-1);
    }
    return hasChoices();
}

void cbo::showPopup() {
    // A box without a source has an empty caption and opens like a plain combo box, even with no
    // entries. The offer comes only when a caption is set and the refill brought no text.
    if (fillWhenEmpty() || tableCaption_.isEmpty()) {
        QComboBox::showPopup();
        return;
    }
    (void)offerEmptyTable(tableCaption_, listForm_);
}

void markAddressLine(QLineEdit* land, QLineEdit* plz, QLineEdit* ort) {
    auto mark = [](QLineEdit* box, const QString& caption, const QString& widest) {
        if (!box)
            return;
        box->setToolTip(caption);
        box->setPlaceholderText(caption);
        if (widest.isEmpty())
            return;
        // Wide enough for the caption and the widest value. The size hint of a line edit allows
        // for 17 times "x", so taking that off leaves frame and margins: with a hint of 133 and an
        // "x" of 7 pixels, 14 remain, and a text of 40 gives a width of 54.
        const QFontMetrics fm(box->font());
        const int text = std::max(fm.horizontalAdvance(caption), fm.horizontalAdvance(widest));
        // The frame and the text margins of a line edit, as its own size hint counts them.
        box->setFixedWidth(text + box->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17);
    };
    mark(land, QStringLiteral("Land"), QStringLiteral("WWW"));
    mark(plz, QStringLiteral("PLZ"), QStringLiteral("000000"));
    // An empty widest text leaves the width free, so the place box can take the space that is
    // left.
    mark(ort, QStringLiteral("Ort"), QString());
    // Each pair is linked only when both boxes exist; a form may pass null for a box it does not
    // have.
    if (land && plz)
        QWidget::setTabOrder(land, plz);
    if (plz && ort)
        QWidget::setTabOrder(plz, ort);
}

bool offerEmptyTable(const QString& tableCaption, const QString& listForm) {
    const ui::Answer answer = ui::messageBox(
        QStringLiteral("Die Tabelle %1 enthält noch keine Einträge.\n\nJetzt in der Tabellenbox öffnen?")
            .arg(tableCaption),
        QStringLiteral("Hinweis"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::Yes);
    // The result tells what the user answered, not whether the table box could be opened.
    if (answer != ui::Answer::Yes)
        return false;
    // An open table box opens the entry itself and answers no new form.
    (void)ui::FormRegistry::instance().doform(QStringLiteral("frm_tblbox"), {listForm});
    return true;
}

cmd_exit::cmd_exit(QWidget* parent) : QPushButton(QStringLiteral("Schließen"), parent) {
    // click_ is looked up at each click, so setClick also works after construction and an empty
    // function brings the default back.
    connect(this, &QPushButton::clicked, this, [this] {
        if (click_)
            click_();
        else
            closeForm();
    });
}

void cmd_exit::closeForm() {
    QWidget* form = holdingForm(this);
    if (auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr)
        sub->close(); // asks the form first
    else if (form)
        form->close();
}

rahmen_3d::rahmen_3d(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
}

txt::txt(QWidget* parent) : QLineEdit(parent) {
    // Read once here, before any focus colour is set; focusOutEvent puts this colour back each
    // time, also over a background given to the box later.
    noldbackcolor = palette().color(QPalette::Base);
}

void txt::setBackground(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

void txt::focusInEvent(QFocusEvent* e) {
    // The base class goes first, as its own focus handling may change the selection that is made
    // here.
    QLineEdit::focusInEvent(e);
    setBackground(kFocusColor);
    selectAll();
    // A mouse click would put the cursor where it was pressed; select again once it is released.
    selectOnRelease_ = e->reason() == Qt::MouseFocusReason;
}

void txt::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (selectOnRelease_) {
        // Cleared at the first release, so later clicks and drags in the focused box can place the
        // cursor or select a part.
        selectOnRelease_ = false;
        selectAll();
    }
}

void txt::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    setBackground(noldbackcolor);
}

cmd_sel::cmd_sel(QWidget* parent) : QPushButton(QStringLiteral("..."), parent) {
    connect(this, &QPushButton::clicked, this, &cmd_sel::pick);
}

void cmd_sel::pick() {
    QWidget* form = holdingForm(this);
    const auto answer = ui::FormRegistry::instance().doformreturnvalue(
        QStringLiteral("frm_sel_divers"), {QVariant::fromValue<QObject*>(form), _value});
    // Without an answer the property "_return" keeps its old value, so a form that reads it after
    // pick() must clear it beforehand to notice a cancel.
    if (answer && form)
        form->setProperty("_return", *answer);
}

namespace {
// The last stamp given out, shared by all trees. It only grows, so stamps order nodes within any
// one tree but do not run without gaps there.
int& addedStamp() {
    static int next = 0;
    return next;
}
} // namespace

void treesearch::noteAdded(QTreeWidgetItem* node) {
    if (node)
        node->setData(0, kAddedOrderRole, ++addedStamp());
}

// With 12 as the last stamp, reserveAdded(5) returns 13 and moves the counter to 17; the next
// noteAdded gives 18. A count of zero or less reserves nothing.
int treesearch::reserveAdded(int count) {
    const int first = addedStamp() + 1;
    addedStamp() += std::max(0, count);
    return first;
}

treesearch::treesearch(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    lbl1 = new lbl(QStringLiteral("Suchen:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    txt_search_string = new txt(this);
    txt_search_string->setObjectName(QStringLiteral("txt_search_string"));
    cmdSearch = new QPushButton(this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setIcon(barPicture(QStringLiteral("search.bmp")));
    row->addWidget(lbl1);
    row->addWidget(txt_search_string, 1);
    row->addWidget(cmdSearch);
    connect(cmdSearch, &QPushButton::clicked, this, &treesearch::search);
}

std::vector<QTreeWidgetItem*> treesearch::nodesInAddedOrder(QTreeWidget* tree) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes.push_back(*it);
    // Stamped nodes come before unstamped ones and rise by stamp. Two unstamped nodes compare as
    // equal, and the stable sort then keeps them in the order the iterator met them, parents
    // before children.
    std::stable_sort(nodes.begin(), nodes.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const QVariant x = a->data(0, kAddedOrderRole);
        const QVariant y = b->data(0, kAddedOrderRole);
        if (x.isValid() != y.isValid())
            return x.isValid();
        return x.isValid() && x.toInt() < y.toInt();
    });
    return nodes;
}

QTreeWidget* treesearch::tree() {
    QWidget* form = holdingForm(this);
    return form ? form->findChild<QTreeWidget*>(QStringLiteral("oTree")) : nullptr;
}

void treesearch::search() {
    const QString wanted = txt_search_string->text().trimmed();
    QTreeWidget* t = tree();
    if (wanted.isEmpty() || !t)
        return;
    // The pointers are collected before the first match is shown, so NodeClick must not delete
    // nodes of this tree while the search runs.
    const std::vector<QTreeWidgetItem*> nodes = nodesInAddedOrder(t);
    // TreeNodeClick is no QObject, hence dynamic_cast. A form that does not implement it still
    // gets the node selected.
    auto* host = dynamic_cast<TreeNodeClick*>(holdingForm(this));
    for (QTreeWidgetItem* node : nodes) {
        if (!node->text(0).contains(wanted, Qt::CaseInsensitive))
            continue;
        t->setCurrentItem(node);
        if (host)
            host->NodeClick(node);
        // Asked after every match, also the last one. The search keeps no position: the next click
        // on cmdSearch starts again from the first node.
        if (ui::messageBox(QStringLiteral("Weitersuchen?"), QStringLiteral("Suchen"), ui::Icon::Question,
                           ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
    }
}

namespace {

// Selects the text of its box on entry; a click would put the cursor where it was pressed, so
// after a click the text is selected once the button is released.
class SelectOnEntry : public QObject {
public:
    // The box is the parent and deletes the filter with itself. For a spin box the inner line edit
    // is watched too, because mouse releases arrive there.
    SelectOnEntry(QWidget* box, QLineEdit* edit) : QObject(box), box_(box), edit_(edit) {
        box->installEventFilter(this);
        if (edit != box)
            edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && (watched == box_ || watched == edit_)) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                afterClick_ = true;
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, edit_, [edit = edit_] { edit->selectAll(); });
        } else if (event->type() == QEvent::MouseButtonRelease && watched == edit_ && afterClick_) {
            afterClick_ = false;
            QTimer::singleShot(0, edit_, [edit = edit_] { edit->selectAll(); });
        }
        // Events are only observed; returning true would keep them from the box.
        return false;
    }

private:
    QWidget* box_;
    QLineEdit* edit_;
    bool afterClick_ = false;
};

} // namespace

void selectOnEntry(QWidget* box) {
    if (!box)
        return;
    // A line edit is used directly; for other boxes, such as a spin box, the line edit inside is
    // taken. A box without one is left as it is.
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (!edit)
        edit = box->findChild<QLineEdit*>();
    if (edit)
        new SelectOnEntry(box, edit);
}

} // namespace forms
