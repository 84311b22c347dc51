/*
 * Builds the letter editor's window and keeps text, ruler markers, status fields and font boxes in
 * step. Cursor and selection signals of the text control lead to selectionMoved(), which reads the
 * paragraph formats and places the markers; a dragged marker goes the other way, through
 * dragLeft() or dragRight() into the paragraph formats. The form set attached with setFormSet()
 * supplies the toolbar, hears of text changes and decides about closing. Before it is attached,
 * only the status fields are updated.
 */
#include "lists/txteditor_window.h"

#include "frame/menu_builder.h"
#include "lists/fs_editor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace lists {

// A marker of the ruler, dragged with the left mouse button.
class RulerMarker : public QWidget {
public:
    RulerMarker(QWidget* ruler, const QString& name, bool left, MyForm* form)
        : QWidget(ruler), left_(left), form_(form) {
        setObjectName(name);
        setFixedSize(kMarkerWidth, 14);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::darkGray);
        setPalette(p);
        setCursor(Qt::SizeHorCursor);
    }

protected:
    // A press of another button during a drag also clears dragging_, which ends the drag without a
    // final report.
    void mousePressEvent(QMouseEvent* event) override { dragging_ = event->button() == Qt::LeftButton; }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragging_)
            report(event, false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_)
            return;
        dragging_ = false;
        report(event, true);
    }

private:
    void report(QMouseEvent* event, bool released) {
        // The event's position is relative to the marker, which itself moves during the drag.
        // Mapped to the parent it becomes a ruler position: a marker at 100 with the mouse 5
        // inside it reports 105.
        const int x = int(mapToParent(event->position().toPoint()).x());
        if (left_)
            form_->dragLeft(x, released);
        else
            form_->dragRight(x, released);
    }

    bool left_;
    bool dragging_ = false;
    MyForm* form_;
};

MyForm::MyForm() {
    setObjectName(QStringLiteral("myForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ruler_ = new QWidget(this);
    ruler_->setObjectName(QStringLiteral("ruler"));
    ruler_->setFixedHeight(16);
    left_ = new RulerMarker(ruler_, QStringLiteral("shpLinks"), true, this);
    right_ = new RulerMarker(ruler_, QStringLiteral("shpRechts"), false, this);
    left_->move(6, 1);
    right_->move(741, 1);
    layout->addWidget(ruler_);
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("oTextEditor"));
    text_->setAcceptRichText(true);
    text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The wrap width is fixed, so lines break at the same place whatever the window's size. The
    // marker positions are computed from the same constant.
    text_->setLineWrapColumnOrWidth(kMaxTextBreite);
    text_->document()->setIndentWidth(kBulletIndent);
    // Only with this policy does the control emit customContextMenuRequested instead of opening
    // its own menu.
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(text_, 1);
    auto* status = new QHBoxLayout;
    line_ = new QLineEdit(this);
    line_->setObjectName(QStringLiteral("txtZeile"));
    chars_ = new QLineEdit(this);
    chars_->setObjectName(QStringLiteral("txtZeichen"));
    for (QLineEdit* field : {line_, chars_}) {
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        status->addWidget(field);
    }
    status->addStretch(1);
    layout->addLayout(status);
    connect(text_, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        frame::menus::popupShortcutMenu(QStringLiteral("mv_txted"), text_->mapToGlobal(at), this);
    });
    // Both signals are needed: clearing a selection can leave the cursor where it is, and then
    // only selectionChanged is emitted.
    connect(text_, &QTextEdit::cursorPositionChanged, this, &MyForm::selectionMoved);
    connect(text_, &QTextEdit::selectionChanged, this, &MyForm::selectionMoved);
    // Qt emits this for applied formatting too, so dragging a marker counts as a change of the
    // letter.
    connect(text_, &QTextEdit::textChanged, this, [this] {
        if (set_)
            set_->markChanged();
    });
    selectionMoved();
}

void MyForm::setFormSet(FsEditor* set) {
    set_ = set;
    setProperty("formSet", QVariant::fromValue<QObject*>(set));
}

QWidget* MyForm::leftMarker() const {
    return left_;
}

QWidget* MyForm::rightMarker() const {
    return right_;
}

namespace {

// The one value of a property over the selected paragraphs; nullopt when they differ.
template <typename Get> std::optional<qreal> common(const QTextCursor& cursor, Get get) {
    QTextDocument* doc = cursor.document();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    const qreal first = get(block.blockFormat());
    // The margins are compared exactly: 20, 20, 40 gives nullopt. The test for the last block
    // comes after the comparison, so that block is included; without a selection, first and last
    // are the same paragraph.
    for (; block.isValid(); block = block.next()) {
        if (get(block.blockFormat()) != first)
            return std::nullopt;
        if (block == last)
            break;
    }
    return first;
}

// The font family of the selection; empty when it holds several.
QString selectionFamily(const QTextCursor& cursor) {
    if (!cursor.hasSelection())
        return cursor.charFormat().fontFamilies().toStringList().value(
            0, cursor.document()->defaultFont().family());
    QString family;
    QTextDocument* doc = cursor.document();
    for (QTextBlock b = doc->findBlock(cursor.selectionStart());
         b.isValid() && b.position() <= cursor.selectionEnd(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Fragments that merely touch the selection do not count: for a selection from 5 to 9,
            // one covering 0 to 5 and one starting at 9 are skipped.
            if (f.position() + f.length() <= cursor.selectionStart() || f.position() >= cursor.selectionEnd())
                continue;
            const QString name =
                f.charFormat().fontFamilies().toStringList().value(0, doc->defaultFont().family());
            // A null name means that no fragment has been seen yet. A selection without any text,
            // such as a lone paragraph break, therefore also returns empty.
            if (family.isNull())
                family = name;
            else if (family != name)
                return QString();
        }
    return family;
}

} // namespace

void MyForm::selectionMoved() {
    const QTextCursor cursor = text_->textCursor();
    // Paragraphs are counted, not wrapped lines, and Qt numbers them from 0.
    line_->setText(QStringLiteral("Zeile : ") + QString::number(cursor.blockNumber() + 1));
    // characterCount() includes the closing paragraph separator, hence the minus 1; an empty
    // letter shows 0 / 0.
    chars_->setText(QStringLiteral("Zeichen : ") + QString::number(cursor.position()) +
                    QStringLiteral(" / ") + QString::number(text_->document()->characterCount() - 1));
    if (!set_)
        return;
    if (QToolBar* bar = set_->toolbar()) {
        auto* names = bar->findChild<QComboBox*>(QStringLiteral("cboFontName"));
        auto* sizes = bar->findChild<QComboBox*>(QStringLiteral("cboFontSize"));
        const QString family = selectionFamily(cursor);
        if (names) {
            // Without the blocker the box would signal the new index as if the user had picked a
            // font. An empty family normally matches no entry, and index -1 clears the choice.
            const QSignalBlocker block(names);
            names->setCurrentIndex(names->findText(family));
        }
        set_->_fillfontsize(family);
        if (sizes && !family.isEmpty()) {
            const QSignalBlocker block(sizes);
            const qreal size = cursor.charFormat().fontPointSize();
            sizes->setCurrentIndex(sizes->findText(QString::number(int(size))));
        }
    }
    const auto li = common(cursor, [](const QTextBlockFormat& f) { return f.leftMargin(); });
    const auto ri = common(cursor, [](const QTextBlockFormat& f) { return f.rightMargin(); });
    // When either margin differs within the selection, both markers stay where they were.
    // Otherwise a left margin of 30 puts the marker at 36, the position from which dragLeft() gets
    // 30 again.
    if (li && ri) {
        left_->move(int(*li) + 6, left_->y());
        right_->move(kMaxTextBreite - kMarkerWidth - int(*ri) + 6, right_->y());
    }
    text_->setFocus();
}

void MyForm::dragLeft(int x, bool released) {
    QTextCursor cursor = text_->textCursor();
    int indent = x - 6;
    int marker = x;
    // The left edge is enforced at every step, the right marker only on release: the left marker
    // may cross it during the drag and then returns to indent 0.
    if (x <= 6 || (released && x >= right_->x())) {
        indent = 0;
        marker = 6;
    }
    left_->move(marker, left_->y());
    // Only the left margin is set in this format, so the merge leaves all other properties of the
    // selected paragraphs alone.
    QTextBlockFormat f;
    f.setLeftMargin(indent);
    cursor.mergeBlockFormat(f);
}

void MyForm::dragRight(int x, bool released) {
    int indent = kMaxTextBreite - x;
    int marker = x - 4;
    // True on release from x = kMaxTextBreite - 4 on; the marker then goes to the place
    // selectionMoved() uses for a margin of 0.
    if (released && marker + kMarkerWidth > kMaxTextBreite + 6) {
        marker = kMaxTextBreite - kMarkerWidth + 6;
        indent = 0;
    }
    right_->move(marker, right_->y());
    QTextCursor cursor = text_->textCursor();
    // The right margin applies to the whole letter, so the selection is widened to the document
    // and replaces the user's own.
    cursor.select(QTextCursor::Document);
    text_->setTextCursor(cursor);
    QTextBlockFormat f;
    // While the mouse is down x may pass the text width: 10 beyond it gives an indent of -10,
    // which becomes 0.
    f.setRightMargin(std::max(0, indent));
    cursor.mergeBlockFormat(f);
}

void MyForm::closeEvent(QCloseEvent* event) {
    if (set_ && !set_->closing()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MyForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt keeps a filter installed twice only once, so repeated showing does not double the events.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->installEventFilter(this);
    // Once more right after opening, when the sub-window has its final size.
    QTimer::singleShot(0, this, &MyForm::maximise);
    maximise();
}

bool MyForm::eventFilter(QObject* watched, QEvent* event) {
    // The timer waits until the current event is finished, so the window state is not changed from
    // inside its own state change.
    if (watched == parentWidget() &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &MyForm::maximise);
    return QWidget::eventFilter(watched, event);
}

void MyForm::maximise() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // This check keeps the resize and state events caused by maximising from starting another
        // round.
        if (!sub->isMaximized())
            sub->showMaximized();
    } else if (!isMaximized()) {
        showMaximized();
    }
}

} // namespace lists
