// The member toolbar's "Konto" opens the member account form of the member the current member form
// shows, through the program's own registrations; a second press brings the open form forward
// instead of opening another, and after it closed the next press opens it for the member then
// current. The member form is a stand-in offering the rows it shows, as the toolbar reads them.
#include "dues/dues_fixture.h"
#include "dues/frm_edit_mitgl_kto.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QTableView>
#include <QToolBar>
#include <QVariantMap>

namespace {

using dtest::money;
using dues::FrmEditMitglKto;

// Answers the values of its current member row as the member editor does.
class MemberForm : public QWidget {
    Q_OBJECT
public:
    MemberForm() { setObjectName(QStringLiteral("frm_edit_mitgl")); }
    Q_INVOKABLE QVariant fieldValue(QString alias, QString field) {
        return values.value(alias.toLower() + QLatin1Char('.') + field.toLower());
    }
    void showMember(int64_t mid, const QString& vname, const QString& fname) {
        values = {{QStringLiteral("mitgl.mid"), qlonglong(mid)},
                  {QStringLiteral("mitgl.vname"), vname},
                  {QStringLiteral("mitgl.fname"), fname}};
    }
    QVariantMap values;
};

class MemberToolbarKontoTest : public dtest::DuesTest {
protected:
    void SetUp() override {
        DuesTest::SetUp();
        addMember({{"vname", "Anna"}, {"fname", "Ährlich"}});
        addMember({{"vname", "Bernd"}, {"fname", "Öser"}});
        for (auto [mid, year, amount] : {std::tuple{1, 2023, 50.0}, std::tuple{1, 2024, 60.0},
                                         std::tuple{1, 2024, 10.0}, std::tuple{2, 2024, 30.0}})
            addPosting({{"mid", mid},
                        {"buchjahr", year},
                        {"solldat", QStringLiteral("%1-03-01").arg(year)},
                        {"betragsart", "Mitgliedsbeitrag"},
                        {"betrag_s", money(amount)},
                        {"betrag_h", money(0)},
                        {"offen", true},
                        {"fuer_mid", 0}});
        app()._o_form = &member;
        app().add_toolbar(QStringLiteral("tlb_mitgl"));
    }
    void TearDown() override {
        delete app()._omitglkonto.data();
        app()._o_form = nullptr;
        DuesTest::TearDown();
    }
    void pressKonto() {
        QToolBar* bar = app().m_is_toolbar_loaded(app().c_akt_toolbar);
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions())
            if (action->text() == QStringLiteral("Konto")) {
                action->trigger();
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "the member toolbar has no Konto button";
    }
    static int rowsShown(FrmEditMitglKto* form) {
        return form->findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model()->rowCount();
    }
    int openAccounts() {
        int n = 0;
        for (QWidget* form : ui::FormRegistry::instance().openForms())
            n += qobject_cast<FrmEditMitglKto*>(form) != nullptr;
        return n;
    }

    MemberForm member;
};

TEST_F(MemberToolbarKontoTest, KontoOpensTheAccountOfTheCurrentMemberOnce) {
    member.showMember(1, QStringLiteral("Anna"), QStringLiteral("Ährlich"));
    pressKonto();
    auto* account = qobject_cast<FrmEditMitglKto*>(app()._omitglkonto.data());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(ui::FormRegistry::instance().find(QStringLiteral("frm_edit_mitgl_kto")), account);
    EXPECT_EQ(account->mid(), 1);
    EXPECT_EQ(account->windowTitle(), QStringLiteral("Konto von Anna Ährlich"));
    EXPECT_EQ(rowsShown(account), 2); // the newest year, 2024, of member 1
    EXPECT_TRUE(account->isVisible());

    // Another member current: the open form comes forward as it is, no second one opens.
    member.showMember(2, QStringLiteral("Bernd"), QStringLiteral("Öser"));
    pressKonto();
    EXPECT_EQ(app()._omitglkonto.data(), account);
    EXPECT_EQ(openAccounts(), 1);
    EXPECT_EQ(account->mid(), 1);

    // Closed, it is released; the next press opens it for the member now current.
    account->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app()._omitglkonto.data(), nullptr);
    pressKonto();
    auto* next = qobject_cast<FrmEditMitglKto*>(app()._omitglkonto.data());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mid(), 2);
    EXPECT_EQ(next->windowTitle(), QStringLiteral("Konto von Bernd Öser"));
    EXPECT_EQ(rowsShown(next), 1);
    EXPECT_EQ(openAccounts(), 1);
}

TEST_F(MemberToolbarKontoTest, WithoutACurrentMemberFormNothingOpens) {
    app()._o_form = nullptr;
    pressKonto();
    EXPECT_EQ(app()._omitglkonto.data(), nullptr);
    EXPECT_EQ(openAccounts(), 0);
}

} // namespace

#include "mitgl_toolbar_konto_test.moc"
