/*
 * Edits the name, paper, margins and sender of a letter in a dialog that stays open beside the
 * editor. openFor fills the fields from the editor and shows the dialog; takeOver checks the
 * margins and passes everything back. `forNew_` carries from one to the other whether a new letter
 * is meant. The free function clubSender composes the sender line that the "..." button proposes.
 */
#include "lists/frm_einstellungen.h"

#include "app/app.h"
#include "lists/fs_editor.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lists {

namespace {

QLineEdit* field(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// The editor pointer is used without a null check in openFor and takeOver, so it must be valid
// whenever they run.
FrmEinstellungen::FrmEinstellungen(FsEditor* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setObjectName(QStringLiteral("frm_Einstellungen"));
    setWindowTitle(QStringLiteral("Einstellungen..."));
    setModal(false);
    auto* grid = new QGridLayout(this);
    name_ = field(this, QStringLiteral("txtBezeichnung"));
    vordruck_ = field(this, QStringLiteral("txtVordruck"));
    links_ = field(this, QStringLiteral("txtLinks"));
    rechts_ = field(this, QStringLiteral("txtRechts"));
    absender_ = field(this, QStringLiteral("txtAbsender"));
    const std::pair<const char*, QLineEdit*> rows[] = {{"Bezeichnung", name_},
                                                       {"Vordruck", vordruck_},
                                                       {"Links", links_},
                                                       {"Rechts", rechts_},
                                                       {"Absender", absender_}};
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    auto* dots = new QPushButton(QStringLiteral("..."), this);
    dots->setObjectName(QStringLiteral("cmdAbsender"));
    // After the loop `row` is 5, so row - 1 = 4 puts the button beside the sender field. That
    // field must therefore stay last in `rows`.
    grid->addWidget(dots, row - 1, 2);
    auto* take = new QPushButton(QStringLiteral("Übernehmen"), this);
    take->setObjectName(QStringLiteral("cmdUebernehmen"));
    second_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    second_->setObjectName(QStringLiteral("cmdAbbrechen"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(take);
    buttons->addWidget(second_);
    grid->addLayout(buttons, row, 0, 1, 3);
    connect(dots, &QPushButton::clicked, this, &FrmEinstellungen::proposeSender);
    connect(take, &QPushButton::clicked, this, &FrmEinstellungen::takeOver);
    // "Abbrechen" and "OK" both close; the store holds no change of the dialog until the editor
    // saves, so there is nothing to discard.
    connect(second_, &QPushButton::clicked, this, &QDialog::hide);
}

// Trailing zeros are cut until two decimals remain: 2.5 becomes "2.5000", then "2.50", and is
// shown as "2,50", while 1.2345 keeps all four.
QString FrmEinstellungen::cmText(double cm) {
    QString text = QString::number(cm, 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes a comma or a point as the decimal separator, so the output of cmText reads back. Empty
// text fails the conversion; negative values and values from 100 up are refused.
std::optional<double> FrmEinstellungen::cmValue(const QString& text) {
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || value < 0 || value >= 100)
        return std::nullopt;
    return value;
}

// Each call reloads all fields, so text typed but not taken over is replaced. The button caption
// is reset because takeOver may have left it at "OK".
void FrmEinstellungen::openFor(bool forNew) {
    forNew_ = forNew;
    second_->setText(QStringLiteral("Abbrechen"));
    const Brief values = editor_->settingsValues(forNew);
    name_->setText(values.bezeichn);
    vordruck_->setText(values.vordruck);
    links_->setText(cmText(values.links));
    rechts_->setText(cmText(values.rechts));
    absender_->setText(values.absender);
    show();
    raise();
}

void FrmEinstellungen::takeOver() {
    const auto links = cmValue(links_->text());
    const auto rechts = cmValue(rechts_->text());
    // Both margins are checked before the editor is called, so a bad one changes nothing there.
    // The focus goes to the left margin if that is bad, even when both are, otherwise to the right
    // one.
    if (!links || !rechts) {
        ui::messageBox(QStringLiteral("Bitte geben Sie die Ränder in Zentimetern ein."),
                       QStringLiteral("Hinweis"), ui::Icon::Information);
        (links ? rechts_ : links_)->setFocus();
        return;
    }
    editor_->takeOver(forNew_, name_->text().trimmed(), vordruck_->text().trimmed(), *links, *rechts,
                      absender_->text().trimmed());
    // A second "Übernehmen" works on the letter just begun.
    forNew_ = false;
    second_->setText(QStringLiteral("OK"));
}

// On nullopt the field keeps its text, the user having already seen the message. An empty line is
// set like any other and clears the field.
void FrmEinstellungen::proposeSender() {
    if (const auto sender = clubSender())
        absender_->setText(*sender);
}

std::optional<QString> clubSender() {
    auto rows = app::oApp().db().query(QStringLiteral(
        "SELECT absender, vname, fname, \"straße\", land, plz, ort FROM area.ve ORDER BY venr LIMIT 1"));
    QStringList v(7);
    // Without a row, or after a failed read, the seven texts stay empty and the function returns
    // an empty line without a message.
    if (rows && !rows.value().empty())
        for (int i = 0; i < 7; ++i)
            v[i] = rows.value().front()[i].toText().trimmed();
    if (!v[0].isEmpty())
        return v[0];
    QStringList names;
    for (const QString& name : {v[1], v[2]})
        if (!name.isEmpty())
            names << name;
    QString line = names.join(QLatin1Char(' '));
    // Has to be noted before the address parts are added, since they fill the line as well.
    const bool named = !line.isEmpty();
    bool address = false;
    const std::pair<QString, QString> parts[] = {{QStringLiteral(" - "), v[3]},
                                                 {QStringLiteral(" - "), v[4]},
                                                 {QStringLiteral(" "), v[5]},
                                                 {QStringLiteral(" - "), v[6]}};
    // Each filled part brings its own glue: "Chor Nord" with only postcode 12345 and town Ort
    // gives "Chor Nord 12345 - Ort".
    for (const auto& [glue, part] : parts)
        if (!part.isEmpty()) {
            line += glue + part;
            address = true;
        }
    // Without a name the line would begin with its glue, as in " - Ort", so it is dropped in
    // favour of the message.
    if (address && !named) {
        ui::messageBox(
            QStringLiteral("Absenderdaten nicht verfügbar.\n\nBitte prüfen Sie die Daten Ihres Vereines..."),
            QStringLiteral("Fehler"), ui::Icon::Information);
        return std::nullopt;
    }
    return line;
}

} // namespace lists
