/*
 * Shows a tree whose nodes carry a coded key, and writes a clicked node's number and text into two
 * properties of the calling form. addNode() stores the key in the node, NodeClick() reads it back
 * with nodeKey(), and parseKey() splits it and looks up the property pair. The flag _return_value
 * turns true once a choice has been handed over, and done() publishes it before the dialog
 * finishes. Positions are computed by hand in Resize(), which runs on size changes and again from
 * the timer that the first show starts.
 */
#include "forms/form_tree_select.h"

#include "ui/FormRegistry.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <array>

namespace forms {

namespace {

// One row of the lookup table: a key prefix, the property that takes the number and the property
// that takes the node's text.
struct Pair {
    const char* prefix;
    const char* id;
    const char* text;
};

// The closed set of node prefixes and the properties of the calling form each one fills.
constexpr std::array<Pair, 8> kPairs{{
    {"AK", "_AK_id", "_AK_Bez"},
    {"VT", "_v_id", "_v_Bez"},
    {"BR", "_b_id", "_b_Bez"},
    {"K1", "_statkz1_id", "_statkz1_Bez"},
    {"K2", "_statkz2_id", "_statkz2_Bez"},
    {"AA", "_aa_id", "_aa_Bez"},
    {"K", "_K_id", "_K_Bez"},
    {"P", "_P_id", "_P_Bez"},
}};

constexpr int kMargin = 6;
constexpr int kRowHeight = 26;
constexpr int kButtonWidth = 90;

} // namespace

FormTreeSelect::FormTreeSelect(const QString& name, QWidget* parent)
    : QDialog(parent), registeredName_(name.trimmed()) {
    setObjectName(registeredName_);
    setSizeGripEnabled(true);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("oTree"));
    tree_->setHeaderHidden(true);
    tree_->resize(300, 360);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { NodeClick(node); });

    // The search box of the tree.
    treesearch_ = new treesearch(this);
    treesearch_->setObjectName(QStringLiteral("Treesearch1"));

    cmdCancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setToolTip(QStringLiteral("Schließen ohne Übernahme"));
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::close);

    cmdSend_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    cmdSend_->setObjectName(QStringLiteral("cmdSend"));
    cmdSend_->setToolTip(QStringLiteral("Schließen mit Übernahme"));
    connect(cmdSend_, &QPushButton::clicked, this, [this] { cmdSendClick(); });

    // Fires once right after the form is shown, when the tree has its final width.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] {
        timer_->stop();
        // When the width is already right, resize() causes no resize event, so the layout is run
        // explicitly afterwards.
        resize(tree_->width() + 2 * kMargin, height());
        Resize();
    });

    // Chosen so that Resize() gives the tree its 300 by 360 back: the width is 300 + 12 = 312 and
    // the height 360 + 52 + 24 = 436, which covers two rows of 26 and four margins of 6.
    resize(tree_->width() + 2 * kMargin, 360 + 2 * kRowHeight + 4 * kMargin);
    _fenster.m_add_window(registeredName_);
}

FormTreeSelect::~FormTreeSelect() {
    _fenster.m_remove_window(registeredName_);
}

// Drops the closing character, whatever it is, and splits the rest at the first digit. "AK12_"
// becomes "AK12", the split falls at 2, and the result is the pair for "AK" with the number 12. A
// key without a prefix or without digits, such as "12_" or "AK_", gives nullopt.
std::optional<FormTreeSelect::Choice> FormTreeSelect::parseKey(const QString& key) {
    if (key.size() < 2)
        return std::nullopt;
    const QString body = key.left(key.size() - 1);
    int digitsAt = 0;
    while (digitsAt < body.size() && !body.at(digitsAt).isDigit())
        ++digitsAt;
    const QString prefix = body.left(digitsAt);
    const QString digits = body.mid(digitsAt);
    if (prefix.isEmpty() || digits.isEmpty())
        return std::nullopt;
    // isDigit() also accepts digits of other scripts, and letters may follow the first digit, so
    // "AK1x_" has to be turned away here.
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // The digits can still be too many for 64 bits; the conversion then reports failure and the
    // key counts as invalid.
    const qlonglong number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Whole prefixes are compared, so the order of the table does not matter and "AK" cannot be
    // taken for a shorter entry.
    for (const Pair& p : kPairs)
        if (prefix == QLatin1String(p.prefix))
            return Choice{QString::fromLatin1(p.id), QString::fromLatin1(p.text), number};
    return std::nullopt;
}

QTreeWidgetItem* FormTreeSelect::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text) {
    // The item's constructor appends it to its parent or to the tree, which then owns it.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, key);
    treesearch::noteAdded(node); // the search walks the nodes in the order they were added
    return node;
}

QString FormTreeSelect::nodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void FormTreeSelect::NodeClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    const auto choice = parseKey(nodeKey(node));
    // _form_called is a QPointer and becomes null when the calling form is destroyed while this
    // dialog is still open. A node with an unusable key leaves an earlier choice and its true
    // answer in place.
    if (!choice || !_form_called)
        return;
    _form_called->setProperty(choice->idProperty.toLatin1().constData(), choice->number);
    _form_called->setProperty(choice->textProperty.toLatin1().constData(), node->text(0));
    _return_value = true;
}

// Works upwards from the bottom edge. At 312 by 436 the buttons start at 436 - 6 - 26 = 404, the
// search box at 404 - 6 - 26 = 372, and the tree gets 372 - 12 = 360 in height.
void FormTreeSelect::Resize() {
    const int w = width() - 2 * kMargin;
    const int buttonsTop = height() - kMargin - kRowHeight;
    const int searchTop = buttonsTop - kMargin - kRowHeight;
    // A very small form would make these differences negative, so they stop at zero.
    tree_->setGeometry(kMargin, kMargin, std::max(0, w), std::max(0, searchTop - 2 * kMargin));
    treesearch_->setGeometry(kMargin, searchTop, std::max(0, w), kRowHeight);
    cmdSend_->setGeometry(width() - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kRowHeight);
    // Two margins and two button widths from the right edge put this button 6 pixels left of the
    // other: at width 312 it covers 120 to 210 and its neighbour starts at 216.
    cmdCancel_->setGeometry(width() - 2 * (kMargin + kButtonWidth), buttonsTop, kButtonWidth, kRowHeight);
}

// The property is set before the base class runs, because QDialog::done() hides the dialog and
// emits finished(), and whoever reacts to that must find the answer. Closing a visible dialog
// comes through here as well, by way of reject().
void FormTreeSelect::done(int result) {
    // The form's answer when it closes.
    setProperty(ui::FormRegistry::kReturnValue, _return_value);
    QDialog::done(result);
}

void FormTreeSelect::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Resize();
}

void FormTreeSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The width is fitted to the tree on the first show; a size the user sets later survives
    // hiding and showing.
    if (!shown_) {
        shown_ = true;
        timer_->start();
    }
}

} // namespace forms
