/*
 * Gives each cash-book test a complete application object on a fresh working folder, plus the
 * steps the tests share: SQL on the opened area, master data, and operating the journal form
 * through its widgets. No helper that reaches the database may run before SetUp has filled app_,
 * which db() dereferences. The widget helpers set a value and then raise by hand the signal that
 * Qt sends only for user input. fill() chains them in the order the form depends on, and book()
 * adds the confirmation and the click.
 */
#include "dues/fibu_fixture.h"
#include "common/ProgramWiring.h"

#include "app/constants.h"
#include "datastore/mv_update.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace fibu {

using engine::Value;

void FibuTest::SetUp() {
    AppTest::SetUp();
    paths_ = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths_).ok);
    vtest::wireProgram();
    app_ = std::make_unique<app::App>(*paths_);
    ASSERT_TRUE(app_->ok());
    before_ = app::setOApp(app_.get());
    // Queued before openbereich(), because the message appears during that call and must find its
    // expected answer waiting.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_EQ(app_->openbereich(), app::DB_OK);
    datastore::MvUpdate().m_add_field(QStringLiteral("BUCHUNG"));
    ASSERT_EQ(value("SELECT count(*) FROM area._fields WHERE tbl = 'buchung' AND name = 'st_id'").toInt(), 1);
}

// The forms are deleted while app_ still exists, since they work on its database. Plain delete
// also avoids a close event and takes effect at once.
void FibuTest::TearDown() {
    for (QWidget* w : ui::FormRegistry::instance().openForms())
        delete w;
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    AppTest::TearDown();
}

void FibuTest::sql(const QString& statement, const std::vector<Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << s.error().message.toStdString();
}

// ASSERT needs a void function, so a failed query is recorded with EXPECT and the caller goes on
// with an empty Value.
Value FibuTest::value(const QString& statement, const std::vector<Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v ? *v : Value();
}

QStringList FibuTest::rows(const QString& statement, const std::vector<Value>& params) {
    QStringList out;
    auto r = db().query(statement, params);
    EXPECT_TRUE(r.ok()) << statement.toStdString();
    if (r)
        for (const engine::Row& row : *r) {
            QStringList fields;
            for (const Value& v : row)
                fields << v.toText();
            out << fields.join(u'|');
        }
    return out;
}

void FibuTest::addAccount(int nr, const QString& name, const QString& art, const QString& steuerart) {
    sql("INSERT INTO area.konten (kontonr, kontobez, kontoart, steuerart) VALUES (?, ?, ?, ?)",
        {Value(nr), Value(name), Value(art), Value(steuerart)});
}

// Rates are stored in ten-thousandths: "19" becomes 190000. Both strings must parse as amounts,
// because the result is dereferenced directly.
void FibuTest::addRate(const char* voll, const char* ermaessigt, const QString& abdat) {
    sql("INSERT INTO area.steuer (steuer_v, steuer_e, abdat) VALUES (?, ?, ?)",
        {Value(engine::Money::parse(QString::fromLatin1(voll))->units()),
         Value(engine::Money::parse(QString::fromLatin1(ermaessigt))->units()), Value(abdat)});
}

void FibuTest::setYear(int year) {
    sql("DELETE FROM area.feinst");
    sql("INSERT INTO area.feinst (buchjahr, fibutyp) VALUES (?, 2)", {Value(year)});
}

void FibuTest::standardMasterData() {
    addAccount(1000, "Kasse", "N");
    addAccount(1200, "Bank", "N");
    addAccount(4000, "Beiträge", "E", "USt. voll");
    addAccount(6000, "Porto", "A", "VSt. voll");
    addAccount(6100, "Bücher", "A", "Ohne");
    addRate("19", "7", "2007-01-01");
    setYear(2024);
}

FrmBuchen* FibuTest::openJournal() {
    auto* f = qobject_cast<FrmBuchen*>(ui::FormRegistry::instance().doform("frm_buchen"));
    EXPECT_NE(f, nullptr);
    return f;
}

// setCurrentIndex() does not emit activated(), so the signal is sent by hand to make the form
// react as to a user's choice.
void FibuTest::choose(QComboBox* box, const QVariant& data) {
    ASSERT_NE(box, nullptr);
    const int i = box->findData(data);
    ASSERT_GE(i, 0) << data.toString().toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

void FibuTest::chooseText(QComboBox* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// setText() clears the modified flag, so the flag must be set afterwards. Nothing is computed
// until leave() follows.
void FibuTest::type(QWidget* form, const QString& name, const QString& text) {
    auto* edit = child<QLineEdit>(form, name);
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    edit->setModified(true);
}

void FibuTest::leave(QWidget* form, const QString& name) {
    auto* edit = child<QLineEdit>(form, name);
    ASSERT_NE(edit, nullptr);
    emit edit->editingFinished();
}

void FibuTest::click(QWidget* form, const QString& name) {
    auto* b = child<QPushButton>(form, name);
    ASSERT_NE(b, nullptr);
    // click() on a disabled button silently does nothing, which would surface later as a confusing
    // failure.
    ASSERT_TRUE(b->isEnabled()) << name.toStdString();
    b->click();
}

// The kind comes first because it decides which fields are enabled, and the date precedes the
// accounts because the tax rate depends on it. The tax kind follows the counter account, which
// would otherwise overwrite it. The amount is left last, so that the tax is computed from the
// final rate. An account of 0 is not touched.
void FibuTest::fill(FrmBuchen* f, const Entry& e) {
    choose(child<QComboBox>(f, "lst_BuchArt"), e.kind);
    type(f, "txt_belegdat", e.belegdat);
    type(f, "txt_belegnr", e.belegnr);
    type(f, "txt_buchtext", e.text);
    if (e.konto)
        choose(child<QComboBox>(f, "cbo_konto_nr"), qlonglong(e.konto));
    if (e.gkonto)
        choose(child<QComboBox>(f, "cbo_gkonto_nr"), qlonglong(e.gkonto));
    if (!e.steuerart.isEmpty())
        chooseText(child<QComboBox>(f, "lst_steuerart"), e.steuerart);
    type(f, "txt_betrag", e.betrag);
    leave(f, "txt_betrag");
}

void FibuTest::book(FrmBuchen* f, const Entry& e) {
    fill(f, e);
    dialogs.expectMessage(QStringLiteral("Buchung ausgeführt"), QStringLiteral("Buchen"));
    click(f, "cmdBuchen");
}

} // namespace fibu
