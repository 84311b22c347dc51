// The dues road through the "Beitrag" menu: members with their rates, two children paid for by a
// parent, the charging run, then the direct-debit run, and the DTAUS file read back by the
// independent checker; postings that older runs stored without a stop flag on the same road.
#include "app/constants.h"
#include "dues/dtaus_checker.h"
#include "dues/dues_fixture.h"
#include "platform/Shell.h"
#include "program/start.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace {

using dtest::money;

class DuesRoadTest : public dtest::DuesTest {
protected:
    void SetUp() override {
        DuesTest::SetUp();
        locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The accompanying lists become PDF files; the viewer is not started.
        app().pdf_printer_treiber_ok = true;
        opener_ = std::make_unique<platform::ScopedOpenHandler>([this](const QUrl& url) {
            opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
        sql("INSERT INTO area.ve (venr, kurzbez1, kurzbez2, langbez, bank, blz, kontonr) VALUES "
            "('0815', 'SV', 'Tell Oberdorf', 'Schützenverein Tell', 'Hausbank', '37050198', '123456')");
        sql("INSERT INTO area.blz (blz, bank) VALUES ('37050198', 'Sparkasse KölnBonn')");
        sql("INSERT INTO area.beitrag (id, bid, bezeichn, betrag) VALUES (1, 1, 'Erwachsene', ?), "
            "(2, 1, 'Jugend', ?)",
            {money(120), money(36)});
    }
    void TearDown() override {
        opener_.reset();
        QLocale::setDefault(locale_);
        DuesTest::TearDown();
    }

    // A member on a rate: its amount copied into `beitrag` as the member editor does.
    int64_t onRate(int rate, dtest::Fields fields) {
        fields.emplace_back("beitragid", rate);
        fields.emplace_back("beitrag", value("SELECT betrag FROM area.beitrag WHERE id = ?", {rate}));
        return addMember(fields);
    }
    // The parent (mandate, pays for 2 and 3), his two children, a member paying for himself.
    void family() {
        const QString h = QStringLiteral("37050198");
        onRate(1, {{"vname", "Karl"}, {"fname", "Huber"}, {"kontonr", "4711"}, {"blz", h}});
        onRate(2, {{"vname", "Anna"}, {"fname", "Huber"}, {"zahler", 1}, {"betrag1", money(15)}});
        onRate(2, {{"vname", "Till"}, {"fname", "Huber"}, {"zahler", 1}});
        // Entered since the last reorganisation (her leaving date still NULL), at a bank the bank
        // table does not know.
        onRate(1, {{"vname", "Eva"},
                   {"fname", "Maier"},
                   {"kontonr", "815"},
                   {"blz", "20041111"},
                   {"austritt", engine::Value()}});
    }

    QWidget* fromMenu(int entry, const char* form) {
        return DuesTest::fromMenu(QStringLiteral("beitrag"), entry, QString::fromLatin1(form));
    }
    template <class T> T* child(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // "Sollstellung" for the dues (and extra amount 1 when asked), every member, confirmed.
    void charge(int count, const QString& total, bool extra = false) {
        QWidget* form = fromMenu(1, "frm_beitrag_soll");
        ASSERT_NE(form, nullptr);
        child<QLineEdit>(form, "txt_BuchJahr")->setText("2024");
        child<QLineEdit>(form, "txt_SollDat")->setText("01.03.2024");
        child<QCheckBox>(form, "chkB1")->setChecked(true);
        child<QCheckBox>(form, "chkB2")->setChecked(extra);
        child<QCheckBox>(form, "chkBankeinzug")->setChecked(false);
        confirmed(form, "Sollstellung", count, total);
    }

    // The run's question with its count and total answered OK, then its message of success.
    void confirmed(QWidget* form, const QString& run, int count, const QString& total) {
        dialogs
            .expectMessage(QStringLiteral("Es sind > %1 < Buchungen mit einem Gesamtbetrag von > %2 < Euro "
                                          "auszuführen.\n\n%3 durchführen?")
                               .arg(count)
                               .arg(total, run),
                           run)
            .withButtons(ui::Buttons::OkCancel);
        dialogs.expectMessage(run + QStringLiteral(" durchgeführt."), run);
        child<QPushButton>(form, "cmdDo")->click();
        dialogs.verifyAllConsumed();
        delete form;
    }

    QString target() { return QFileInfo(app().aktdb).dir().filePath(QStringLiteral("TMP/DTAUS0.TXT")); }

    // "Lastschrift" of every kind, one debit per payer, confirmed.
    void debit(int count, const QString& total) {
        QWidget* form = fromMenu(8, "frm_lastschrift");
        ASSERT_NE(form, nullptr);
        child<QLineEdit>(form, "txt_vw1")->setText("Beitrag 2024");
        child<QLineEdit>(form, "txt_ZahlDat")->setText("15.03.2024");
        child<QCheckBox>(form, "chkAlle")->setChecked(true);
        child<QCheckBox>(form, "chkzusammen")->setChecked(true);
        confirmed(form, "Lastschrift", count, total);
    }

    // Each debit of the file as "name|cents|lines"; the checker has recomputed the trailer.
    QStringList debitsInFile() {
        QStringList out;
        for (const auto& d : dtest::checkDtausFile(target()).debits)
            out << QStringLiteral("%1|%2|%3").arg(d.name).arg(d.cents).arg(d.lines.join(" / "));
        return out;
    }

    QStringList opened; // files handed to their viewer

private:
    QLocale locale_;
    std::unique_ptr<platform::ScopedOpenHandler> opener_;
};

TEST_F(DuesRoadTest, ChargedDuesOfAFamilyAreCollectedInOneDebitWithALinePerChild) {
    family();
    charge(5, "   327,00", true);
    EXPECT_EQ(rows("SELECT mid, betrag_s / 10000, fuer_mid, stoplast FROM area.mitglbu ORDER BY id"),
              (QStringList{"1|120|0|0", "1|36|2|0", "1|36|3|0", "4|120|0|0", "1|15|2|0"}));

    debit(2, "   327,00");
    EXPECT_EQ(debitsInFile(),
              (QStringList{"HUBER KARL|20700|BEITRAG 2024 / ANNA HUBER   51,00 / TILL HUBER   "
                           "36,00",
                           "MAIER EVA|12000|BEITRAG 2024"}));
    EXPECT_EQ(
        rows("SELECT count(*) FROM area.mitglbu WHERE offen = 0 AND einzug = 1 AND betrag_h = betrag_s"),
        QStringList{"5"});
    EXPECT_EQ(rows("SELECT mid, c_betr_eur FROM area.c_satz ORDER BY id"),
              (QStringList{"1|000020700", "4|000012000"}));

    // The accompanying list and note count and sum what the file's trailer counts and sums.
    QFile file(target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray trailer = file.readAll().right(128);
    EXPECT_EQ(trailer.mid(10, 7), "0000002");
    EXPECT_EQ(trailer.mid(64, 13), "0000000032700");
    EXPECT_EQ(opened, (QStringList{"begleit_liste.pdf", "begleit_zettel.pdf"}));
    const QDir lists(app().c_listen_pfad);
    const QString liste = pdfText(lists.filePath("begleit_liste.pdf"));
    EXPECT_TRUE(liste.contains(QRegularExpression("MAIER EVA +20041111 +815 +120,00")))
        << liste.toStdString();
    EXPECT_TRUE(liste.contains(QRegularExpression("Lastschriften: +2 +Gesamtbetrag: +327,00")))
        << liste.toStdString();
    const QString zettel = pdfText(lists.filePath("begleit_zettel.pdf"));
    EXPECT_TRUE(zettel.contains(QRegularExpression("Anzahl der Lastschriften: +2\\b")))
        << zettel.toStdString();
    EXPECT_TRUE(zettel.contains(QRegularExpression("Summe der Beträge \\(Euro\\): +327,00")))
        << zettel.toStdString();
}

TEST_F(DuesRoadTest, PostingsStoredWithoutAStopFlagAreCollectedAndTheStructureUpdateSetsTheFlag) {
    family();
    // Postings as earlier charging runs stored them: no stop flag at all; one stopped by hand.
    for (int64_t mid : {1, 4})
        addPosting({{"mid", mid},
                    {"buchjahr", 2024},
                    {"solldat", "2024-03-01"},
                    {"betrag_s", money(100)},
                    {"betrag_h", money(0)},
                    {"betragsart", "Mitgliedsbeitrag"},
                    {"offen", true},
                    {"einzug", false},
                    {"fuer_mitgl", "-"},
                    {"aus_feld", 0},
                    {"fuer_mid", 0}});
    sql("UPDATE area.mitglbu SET stoplast = 1 WHERE mid = 4");
    program::run_structure_update(app::DB_OK);
    app().pdf_printer_treiber_ok = true;
    EXPECT_EQ(rows("SELECT mid, stoplast FROM area.mitglbu ORDER BY id"), (QStringList{"1|0", "4|1"}));

    // Without the update the run takes them all the same.
    sql("UPDATE area.mitglbu SET stoplast = NULL WHERE mid = 1");
    debit(1, "   100,00");
    EXPECT_EQ(debitsInFile(), QStringList{"HUBER KARL|10000|BEITRAG 2024"});
    EXPECT_EQ(rows("SELECT mid, offen, einzug FROM area.mitglbu ORDER BY id"),
              (QStringList{"1|0|1", "4|1|0"}));
}

} // namespace
