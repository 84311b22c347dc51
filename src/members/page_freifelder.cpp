// Pages "Freifelder" (three free text and three free number fields with renamable captions) and
// "Sonstiges" (notes and department), and the captions the user renames, kept in MV.INI.
#include "app/app.h"
#include "datastore/mv_backup_files.h"
#include "forms/input_boxes.h"
#include "members/frm_edit_mitgl.h"
#include "members/mitgl_pages.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace members {

using engine::Value;

RenamableLabel::RenamableLabel(const QString& caption, QString section, QString key, QWidget* parent)
    : QLabel(caption, parent), section_(std::move(section)), key_(std::move(key)) {}

void RenamableLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

// Gives an empty path when there is no application object or no open data file. Both callers test
// for that: storedCaption() then falls back to the built-in text, and writeCaption() reports
// failure without writing.
QString mvIniPath() {
    if (!app::hasOApp() || app::oApp().aktdb.isEmpty())
        return {};
    return datastore::backupfiles::mvIniOf(QFileInfo(app::oApp().aktdb).absolutePath());
}

// The built-in text wins in three cases: no INI path, a key that cannot be read, and a value that
// is blank after trimming. A stored blank therefore acts as a reset to the built-in caption.
QString storedCaption(const QString& section, const QString& key, const QString& builtIn) {
    const QString ini = mvIniPath();
    if (ini.isEmpty())
        return builtIn;
    const QString stored = app::oApp().readini(section, key, ini).value_or(QString()).trimmed();
    return stored.isEmpty() ? builtIn : stored;
}

// Control characters are dropped, not replaced by a space, so "Tele", a tab and "fon" become
// "Telefon". Trimming comes last and can leave an empty text, which storedCaption() later reads as
// "use the built-in caption".
QString cleanCaption(const QString& typed) {
    // A line break in the value would end the INI line and start a line of its own.
    QString clean;
    for (const QChar c : typed)
        if (c.category() != QChar::Other_Control)
            clean += c;
    return clean.trimmed();
}

bool writeCaption(const QString& section, const QString& key, const QString& caption) {
    const QString ini = mvIniPath();
    return !ini.isEmpty() && app::oApp().writeini(section, key, cleanCaption(caption), ini);
}

PageFreifelder::PageFreifelder(frm_edit_mitgl& form, QWidget* freifelder, QWidget* sonstiges)
    : QObject(freifelder), form_(form) {
    const QString m = QStringLiteral("mitgl");
    const QString section = QStringLiteral("MitglFreiFeldLabel");
    auto* grid = new QGridLayout(freifelder);
    for (int n = 1; n <= 3; ++n)
        for (int number = 0; number < 2; ++number) {
            // Key, caption, bound field and grid row all derive from n and number. For n = 2 and
            // number = 1 the key is "Zahl2", the caption "Zahlenfeld 2", the field "zahl2" and the
            // row 3 + 2 - 1 = 4. Texts fill rows 0 to 2, numbers rows 3 to 5.
            const QString key = (number ? QStringLiteral("Zahl%1") : QStringLiteral("Text%1")).arg(n);
            const QString builtIn =
                (number ? QStringLiteral("Zahlenfeld %1") : QStringLiteral("Textfeld %1")).arg(n);
            auto* caption =
                new RenamableLabel(storedCaption(section, key, builtIn), section, key, freifelder);
            caption->setObjectName(QStringLiteral("lbl") + key);
            // The label only signals the double click. The form is given the current text with the
            // label's own key and section, and whatever it returns is shown as the new caption.
            connect(caption, &RenamableLabel::doubleClicked, this, [this, caption] {
                caption->setText(
                    form_._new_label_caption(caption->text(), caption->key(), caption->section()));
            });
            forms::txt* box = number ? new forms::AmountBox(5, freifelder) : new forms::txt(freifelder);
            box->setObjectName(QStringLiteral("txt") + key);
            form_.bind(m, key.toLower(), box);
            const int row = (number ? 3 : 0) + n - 1;
            grid->addWidget(caption, row, 0);
            grid->addWidget(box, row, 1);
        }
    // Row 6 and column 2 hold no widget here; they take the spare space so that the six lines stay
    // together at the top left.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);

    // The department's list stays at the notes box's left edge whatever the size of the page.
    auto* layout = new QGridLayout(sonstiges);
    layout->addWidget(new forms::lbl(QStringLiteral("Vermerke"), sonstiges), 0, 0, 1, 2);
    notes_ = new QPlainTextEdit(sonstiges);
    notes_->setObjectName(QStringLiteral("edtSonstiges"));
    layout->addWidget(notes_, 1, 0, 1, 3);
    layout->addWidget(new forms::lbl(QStringLiteral("Abteilung"), sonstiges), 2, 0);
    auto* abt = new forms::cbo(sonstiges);
    abt->setObjectName(QStringLiteral("cboAbteilung"));
    // Read once, while the page is built. A failed query leaves the list without entries. The name
    // is what the user sees, and abt_id travels along as the item's data.
    if (auto rows = form_.session().database().query(
            QStringLiteral("SELECT abteilung, abt_id FROM area.abt ORDER BY rowid"));
        rows.ok())
        for (const engine::Row& r : *rows)
            abt->addItem(r[0].toText().trimmed(), r[1].toVariant());
    form_.bind(m, QStringLiteral("abt_id"), abt);
    layout->addWidget(abt, 3, 0, 1, 2, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
    // The notes box is not passed to bind(), so this handler carries its text to the cursor and
    // refresh() brings it back. Without a current row nothing is written.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
        if (c && !c->eof() && !c->bof())
            (void)c->set(QStringLiteral("sonstiges"), Value(notes_->toPlainText()));
    });
}

void PageFreifelder::refresh() {
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    const QString text =
        c && !c->eof() && !c->bof() ? c->value(QStringLiteral("sonstiges")).toText() : QString();
    // Setting equal text again would throw away the caret position and the undo history while the
    // user is typing.
    if (notes_->toPlainText() == text)
        return;
    // setPlainText() emits textChanged before it returns. The flag has to enclose the call, or
    // showing a member would count as an edit and write to the cursor.
    showing_ = true;
    notes_->setPlainText(text);
    showing_ = false;
}

} // namespace members
