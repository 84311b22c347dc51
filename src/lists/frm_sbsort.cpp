/*
 * Lets the user choose the sort order of a mail merge and translates the chosen text into column
 * names. ask() runs the dialog, and the buttons end in finish(), which stores a text and closes
 * with accept(). The choices therefore differ in the text and not in the dialog's result code.
 * sortColumns() reads such a text back through the same key table that fills the list.
 */
#include "lists/frm_sbsort.h"

#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace lists {

namespace {

// The caption is shown, the key goes into the answer text, and the column is what sortColumns()
// returns for that key.
struct SortKey {
    const char* caption;
    const char* key;
    const char* column;
};

const SortKey kKeys[] = {
    {"Familienname", "FNAME", "fname"}, {"Vorname", "VNAME", "vname"},      {"Ort", "ORT", "ort"},
    {"Postleitzahl", "PLZ", "plz"},     {"Zusatz 1", "ZUSATZ1", "zusatz1"}, {"Straße", "STRAßE", "straße"}};

} // namespace

FrmSbsort::FrmSbsort(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_sbsort"));
    setWindowTitle(QStringLiteral("Sortierung..."));
    setModal(true);
    // The close button can be taken away only together with CustomizeWindowHint. Escape still
    // rejects the dialog without finish(), and the answer then keeps its initial "NoPrint".
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    auto* layout = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstSort"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    for (const SortKey& k : kKeys) {
        // Passing the list to the constructor already adds the item. The key travels with it when
        // it is dragged.
        auto* item = new QListWidgetItem(QString::fromUtf8(k.caption), list_);
        item->setData(Qt::UserRole, QString::fromUtf8(k.key));
    }
    layout->addWidget(list_);
    auto* side = new QVBoxLayout;
    auto* text =
        new QLabel(QStringLiteral("Zur individuellen Sortierung verschieben Sie die Einträge der "
                                  "nebenstehenden Liste in die Reihenfolge der gewünschten Ausgabe.\n\n"
                                  "Programmseitig ist die Ausgabe nach Name, Vorname sortiert."),
                   this);
    text->setObjectName(QStringLiteral("lblHinweis"));
    text->setWordWrap(true);
    side->addWidget(text);
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } buttons[] = {{"cmdIndividuell", "Individuell", "Benutzerdefinierte Sortierung..."},
                   {"cmdAbbrechen", "Abbrechen", "Seriendruck abbrechen..."},
                   {"cmdStandard", "Standard", "Standardsortierung (Name, Vorname)..."}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setToolTip(QString::fromUtf8(b.tooltip));
        side->addWidget(button);
        // The name is copied into the lambda, which runs long after this loop has ended.
        const QString name = button->objectName();
        connect(button, &QPushButton::clicked, this, [this, name] {
            if (name == QLatin1String("cmdStandard")) {
                finish(QStringLiteral("FName, VName"));
            } else if (name == QLatin1String("cmdAbbrechen")) {
                finish(QStringLiteral("NoPrint"));
            } else {
                // Reads the rows from top to bottom. With "Ort" dragged to the top the answer is
                // "ORT, FNAME, VNAME, PLZ, ZUSATZ1, STRAßE".
                QStringList keys;
                for (int i = 0; i < list_->count(); ++i)
                    keys << list_->item(i)->data(Qt::UserRole).toString();
                finish(keys.join(QStringLiteral(", ")));
            }
        });
    }
    layout->addLayout(side);
}

void FrmSbsort::finish(const QString& answer) {
    answer_ = answer;
    accept();
}

QString FrmSbsort::ask(QWidget* parent) {
    FrmSbsort dialog(parent);
    // A headless run shows no modal form: it counts as cancelled.
    if (!ui::isHeadless())
        dialog.exec();
    return dialog.answer();
}

// "FName, VName" gives fname, vname. "NoPrint" matches no key and gives nullopt, while an empty
// text gives an empty list. One unknown key rejects the whole text.
std::optional<QStringList> sortColumns(const QString& sortString) {
    QStringList columns;
    for (const QString& part : sortString.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = part.trimmed().toUpper();
        const SortKey* found = nullptr;
        // Both sides go through toUpper(), because it turns ß into SS: the key "STRAßE" would not
        // match its own converted text otherwise.
        for (const SortKey& k : kKeys)
            if (QString::fromUtf8(k.key).toUpper() == key)
                found = &k;
        if (!found)
            return std::nullopt;
        columns << QString::fromUtf8(found->column);
    }
    return columns;
}

} // namespace lists
