/*
 * Offers the booking texts already used in the postings and writes the chosen one into the
 * caller's txt_buchtext field. create() admits only a widget as caller and only the key for the
 * booking text; a double click and the accept button then both end in doClick().
 */
#include "dues/frm_sel_divers.h"

#include "engine/Database.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dues {

FrmSelDivers::FrmSelDivers(engine::Database& db, QWidget* caller, QWidget* parent)
    : forms::formreturnvalue(parent), caller_(caller) {
    setObjectName(QStringLiteral("frm_sel_divers"));
    setWindowTitle(QStringLiteral("Buchungstext wählen..."));
    auto* layout = new QVBoxLayout(body());
    lstAuswahl = new QListWidget(body());
    lstAuswahl->setObjectName(QStringLiteral("lstAuswahl"));
    layout->addWidget(lstAuswahl);
    cmdDo->setText(QStringLiteral("Übernehmen "));
    cmdDo->setToolTip(QStringLiteral("Auswahl übernehmen und schließen..."));
    Cmd_exit1->setText(QStringLiteral("Schließen  "));
    Cmd_exit1->setToolTip(QStringLiteral("Schließen (ohne übernahme)..."));
    // Trimming before DISTINCT merges texts that differ only in outer blanks, and coalesce drops
    // null along with blank texts. The sort needs the collation UNIQWT to be registered on the
    // connection.
    auto texts =
        db.query(QStringLiteral("SELECT DISTINCT trim(buchtext) AS t FROM area.buchung "
                                "WHERE trim(coalesce(buchtext, '')) <> '' ORDER BY t COLLATE UNIQWT"));
    if (!texts)
        ui::showErrorBox(texts.error(), QStringLiteral("frm_sel_divers.Init"));
    else
        for (const engine::Row& r : *texts)
            lstAuswahl->addItem(r[0].toText());
    connect(lstAuswahl, &QListWidget::itemDoubleClicked, this, [this] { doClick(); });
    resize(360, 300);
}

// Without a current row the chosen text is empty, and the field is emptied with it.
void FrmSelDivers::doClick() {
    qxReturnValue = false;
    QListWidgetItem* item = lstAuswahl->currentItem();
    const QString chosen = item ? item->text() : QString();
    auto* field = caller_ ? caller_->findChild<QLineEdit*>(QStringLiteral("txt_buchtext")) : nullptr;
    if (field) {
        field->setText(chosen);
        // Must follow setText, which resets the modified flag; in the other order the field would
        // look untouched.
        field->setModified(true);
    } else {
        ui::messageBox(QStringLiteral("Irgend was ist falsch."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
    }
    accept();
}

QWidget* FrmSelDivers::create(engine::Database& db, QObject* caller, const QString& key) {
    // The cast gives null both for a missing caller and for an object that is no widget, so one
    // check covers both.
    auto* form = qobject_cast<QWidget*>(caller);
    if (!form) {
        ui::messageBox(QStringLiteral("Formularobjekt nicht übergeben."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return nullptr;
    }
    // Only the booking text has a caller; other keys open nothing.
    if (key.trimmed().toUpper() != QLatin1String("BUCHTEXT"))
        return nullptr;
    return new FrmSelDivers(db, form);
}

} // namespace dues
