// The editor's part of the pages "Mitglied" to "Sonstiges": building them on their frames, their
// refresh, the form methods they offer, and the button "Alle Selbstzahler" below the pages.
#include "engine/Database.h"
#include "forms/field_guard.h"
#include "members/frm_edit_mitgl.h"
#include "members/mitgl_pages.h"
#include "members/texts.h"
#include "ui/Dialogs.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace members {

using engine::Value;

namespace {

QWidget* page(QTabWidget* pgf, const char* name) {
    return pgf->findChild<QWidget*>(QString::fromUtf8(name));
}

} // namespace

void frm_edit_mitgl::buildPersonalPages(QBoxLayout* below) {
    guard_ = new forms::FieldGuard(this);
    pageMitglied_ = new PageMitglied(*this, page(pgf, "Mitglied"), *guard_);
    pageTelefon_ = new PageTelefon(*this, page(pgf, "Telefon"));
    pageBeitrag_ = new PageBeitrag(*this, page(pgf, "Beitrag"), *guard_);
    pageFreifelder_ = new PageFreifelder(*this, page(pgf, "Freifelder"), page(pgf, "Sonstiges"));

    auto* alle = new QPushButton(QStringLiteral("Alle Selbstzahler"), this);
    alle->setObjectName(QStringLiteral("cmdAlleSelbstzahler"));
    alle->setToolTip(QStringLiteral("Alle Mitglieder auf Sebstzahler setzen"));
    connect(alle, &QPushButton::clicked, this, &frm_edit_mitgl::cmdAlleSelbstzahlerClick);
    below->addWidget(alle);
}

void frm_edit_mitgl::refreshPersonalPages() {
    if (pageMitglied_)
        pageMitglied_->refresh();
    if (pageTelefon_)
        pageTelefon_->refresh();
    if (pageBeitrag_)
        pageBeitrag_->refresh();
    if (pageFreifelder_)
        pageFreifelder_->refresh();
}

void frm_edit_mitgl::focusSalutation() {
    if (pageMitglied_)
        pageMitglied_->focusFirst();
}

void frm_edit_mitgl::fillZahler() {
    if (pageBeitrag_)
        pageBeitrag_->fillZahler();
}

bool frm_edit_mitgl::requiredFieldsOk() {
    return !pageMitglied_ || pageMitglied_->requiredFieldsOk();
}

QString frm_edit_mitgl::_get_zahler_name(int64_t mid) const {
    return pageBeitrag_ ? pageBeitrag_->zahlerName(mid) : QString();
}

// Both read the boxes of the page "Beitrag", which may be out of sight when called by name.
void frm_edit_mitgl::_get_bank_name() {
    flushBindings();
    if (pageBeitrag_)
        pageBeitrag_->fillBanks();
}

void frm_edit_mitgl::_berechne_gesamtbetrag() {
    flushBindings();
    if (pageBeitrag_)
        pageBeitrag_->computeTotal();
}

QString frm_edit_mitgl::_new_label_caption(const QString& caption, const QString& key,
                                           const QString& section) {
    const std::optional<QString> answer =
        ui::inputBox(QStringLiteral("Geben Sie den neuen Feldbezeichner ein."),
                     QStringLiteral("Feldbezeichner ändern"), caption);
    const QString shown = answer ? cleanCaption(*answer) : QString();
    if (shown.isEmpty())
        return caption;
    // A caption that cannot be written still shows until the editor closes.
    (void)writeCaption(section, key, shown);
    return shown;
}

void frm_edit_mitgl::cmdAlleSelbstzahlerClick() {
    if (ui::messageBox(QStringLiteral("Wirklich alle als Selbstzahler markieren?"), text::kFrageCaption,
                       ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    engine::Cursor* m = cursor(QStringLiteral("mitgl"));
    if (!m)
        return;
    // One statement over the stored table, whatever the editor's filter hides.
    if (engine::Status s = alleSelbstzahler(m->database()); !s) {
        ui::messageBox(text::kNotSaved, text::kMitgliedCaption);
        return;
    }
    // A payer chosen but not yet saved would bring the old link back on the next save.
    if (!m->eof() && !m->bof() && m->fieldState(QStringLiteral("zahler")) % 2 == 0)
        (void)m->set(QStringLiteral("zahler"), Value(0));
    (void)m->refresh();
    fillZahler();
    Refresh();
    ui::messageBox(QStringLiteral("Alle Mitglieder als Selbstzahler gekennzeichnet."), text::kHinweisCaption);
}

engine::Status alleSelbstzahler(engine::Database& db) {
    return db.exec(QStringLiteral("UPDATE area.mitgl SET zahler = 0 WHERE zahler IS NOT 0"));
}

} // namespace members
