// The association reports form through the main menu: where it opens, its grid and date list,
// "Meldedatei erstellen..." through OK with the file read back and the reports marked, and every
// way the run can stop (cancelled, store failed, a value that breaks the file, a file that cannot
// be written or replaced) leaving the reports open and typed edits pending.
#include "common/TypeText.h"
#include "competitions/frm_vb_mldg.h"
#include "competitions/meldelauf.h"
#include "competitions/texts.h"
#include "competitions/vb_mldg_fixture.h"
#include "engine/Cursor.h"
#include "forms/nav.h"
#include "ui/FormRegistry.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ctest {
namespace {

using competitions::frm_vb_mldg;
namespace text = competitions::text;

QStringList comboTexts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList gridRows(const frm_vb_mldg* form) {
    const QAbstractItemModel* m = form->grdMeldungen->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QVariant check = m->data(m->index(r, c), Qt::CheckStateRole);
            cells << (check.isValid() ? (check.toInt() == Qt::Checked ? "x" : "-")
                                      : m->data(m->index(r, c)).toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

class FrmVbMldgTest : public VbMldgTest {
protected:
    // Types a remark into the current report without saving it.
    void typeRemark(frm_vb_mldg* form, const QString& remark) {
        form->txt_vermerk->setFocus();
        form->txt_vermerk->selectAll();
        vtest::typeText(form->txt_vermerk, remark);
    }
    void expectCreated(ui::Answer answer) {
        dialogs.expectMessage(text::kDateiErstellt, text::kVerbandsmeldung, answer)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
    }
    bool noTemporary(const QString& file) const { return !QFile::exists(file + ".tmp"); }
};

TEST_F(FrmVbMldgTest, OpensOnlyInClubAreas) {
    for (const char* kind : {"KR", "LV"}) {
        vtest::Area a;
        a.kind = QString::fromLatin1(kind);
        openArea(a);
        dialogs.expectMessage(text::kNurVerein, text::kHinweis).withIcon(ui::Icon::Information);
        EXPECT_EQ(openFromMenu(), nullptr) << kind;
        dialogs.verifyAllConsumed();
    }
}

TEST_F(FrmVbMldgTest, GridOfTheOpenReportsDateListAndBar) {
    addReport(1, "Neumeldung (KA 41)", 41, "erste");
    addReport(2);
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(gridRows(form), (QStringList{"Anna Adler|14.06.2024|Neumeldung (KA 41)|x|x|erste",
                                           "Bernd Berg|14.06.2024|Änderung (KA 43)|-|-|*kein Vermerk*"}));
    // The reported row of the data set gives its date; the open ones the blank entry, first.
    EXPECT_EQ(comboTexts(form->lstgemeldet), (QStringList{" ", "01.02.2001"}));
    EXPECT_EQ(form->lstgemeldet->currentIndex(), 1);
    EXPECT_EQ(form->txt_meldedatei->text(), app().cprogdir + "VM_1234.txt");
    EXPECT_EQ(form->txt_vermerk->text(), "erste");
    EXPECT_EQ(comboTexts(form->lst_status), (QStringList{"Noch Melden", "Gemeldet"}));
    for (const char* hidden : {"cmdAddNew", "cmdDelete", "cmdSort", "cmdFilter"})
        EXPECT_FALSE(form->Nav1->button(QLatin1String(hidden))->isVisibleTo(form)) << hidden;
    EXPECT_EQ(form->m_meldungen_offen(), 2);

    // Moving on asks about the changed remark; "Nein" throws it away.
    typeRemark(form, "anders");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    form->Nav1->click("cmdNext");
    dialogs.verifyAllConsumed();
    EXPECT_EQ(form->txt_vermerk->text(), "*kein Vermerk*");
    EXPECT_EQ(value("SELECT vermerk FROM area.mldg WHERE mid = 1 AND status = 0").toText(), "erste");
}

// The flags of the current report's member change in its grid row as in its check boxes, and go
// into the file's line; other rows' flags cannot be changed there.
TEST_F(FrmVbMldgTest, TheCurrentRowsFlagsChangeInTheGridAndReachTheFile) {
    addReport(2);
    addReport(3);
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    QAbstractItemModel* m = form->grdMeldungen->model();
    EXPECT_FALSE(m->flags(m->index(1, 4)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(m->setData(m->index(0, 4), Qt::Checked, Qt::CheckStateRole)); // WKP of Bernd
    EXPECT_TRUE(form->chk_wk_pass->isChecked());
    EXPECT_EQ(gridRows(form)[0], "Bernd Berg|14.06.2024|Änderung (KA 43)|-|x|*kein Vermerk*");
    expectCreated(ui::Answer::Cancel);
    create(form, target);
    const VmDatei file = readFile(target);
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.at(0, "MLWKPASS"), "-1");
    EXPECT_EQ(file.at(0, "MIPASS"), "-1");
    EXPECT_EQ(file.at(1, "MLWKPASS"), "-1"); // Carl's own request
    EXPECT_EQ(value("SELECT wk_pass FROM area.mitgl WHERE mid = 2").toInt(), 0);
}

TEST_F(FrmVbMldgTest, WithoutReportsNothingToWriteAndNoDateToPrint) {
    sql("DELETE FROM area.mldg");
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(comboTexts(form->lstgemeldet), QStringList{text::kKeineMeldungen});
    dialogs.expectMessage(text::kKeineMeldesaetze, text::kVerbandsmeldungen).withIcon(ui::Icon::Information);
    create(form, target);
    dialogs.expectMessage(text::kKeinMeldedatum, text::kFehler);
    form->Nav1->click("cmdPrint");
    dialogs.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(target));
}

// The whole run: every open report once, in the order raised, the remark typed into the current
// report in its line and its row; then every written report marked with the member's snapshot,
// the day added to the date list and the protocol offered.
TEST_F(FrmVbMldgTest, WritesEveryOpenReportAndMarksThemOnOk) {
    sql("UPDATE area.mitgl SET titel = 'Dr.', gebort = 'Passau', zusatz1 = 'c/o Huber' WHERE mid = 1");
    const int64_t a = addReport(1, "Neumeldung (KA 41)", 41);
    const int64_t b = addReport(2);
    const int64_t c = addReport(1, "Ummeldung", 99); // a second report of Anna, entered by hand
    QFile old(target);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alte Datei\r\n");
    old.close();
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    typeRemark(form, "Neu im Verein");

    expectCreated(ui::Answer::Ok);
    dialogs.expectMessage(text::kAktualisiert, text::kVerbandsmeldungen).withIcon(ui::Icon::Information);
    dialogs.expectMessage(text::kProtokollFrage, text::kVerbandsmeldungen, ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    create(form, target);
    dialogs.verifyAllConsumed();

    const VmDatei file = readFile(target);
    ASSERT_EQ(file.error, "") << file.error.toStdString();
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(
        file.lines[0].join(u'|'),
        "1|0|Neumeldung (KA 41)|14.06.2024|Neu im Verein|KQ0000000001|Dr.|Adler|Anna|Bergweg 1|D|83022|"
        "Rosenheim|15.05.1980|W|D|KQ0000000001|SG Nord||| | |Nordheim| | |1234|-1|-1|-1|01.01.2001|Passau|"
        "c/o Huber");
    EXPECT_EQ(file.at(1, "MIID"), "2");
    EXPECT_EQ(file.at(1, "MIPASS"), "0"); // no competition row, no pass requested
    EXPECT_EQ(file.at(1, "MLZUM"), "14.06.2024");
    EXPECT_EQ(file.at(2, "MIID"), "1");
    EXPECT_EQ(file.at(2, "MLZUM"), "");
    EXPECT_TRUE(noTemporary(target));

    EXPECT_EQ(openReports(), QStringList{});
    EXPECT_EQ(
        rows("SELECT mldg, status, gemeldet, vermerk, mnr, titel, fname, vname, ort, geboren, geschlecht, "
             "nation, mkqnr, aktiv, mitglbuch, wkpass FROM area.mldg WHERE mldg IN (?, ?, ?) ORDER BY mldg",
             {a, b, c}),
        (QStringList{QString::number(a) + "|1|2024-06-14|Neu im Verein|1|Dr.|Adler|Anna|Rosenheim|15.05.1980|"
                                          "W|D|KQ0000000001|-1|-1|-1",
                     QString::number(b) + "|1|2024-06-14|*kein Vermerk*|2| |Berg|Bernd|Rosenheim|28.02.1990|"
                                          "M|D|KQ0000000002|0|0|0",
                     QString::number(c) +
                         "|1|2024-06-14|*kein Vermerk*|1|Dr.|Adler|Anna|Rosenheim|15.05.1980|"
                         "W|D|KQ0000000001|-1|-1|-1"}));
    EXPECT_EQ(gridRows(form), QStringList{});
    EXPECT_EQ(comboTexts(form->lstgemeldet), (QStringList{" ", "01.02.2001", "14.06.2024"}));
    EXPECT_EQ(form->lstgemeldet->currentText(), "14.06.2024");
    EXPECT_FALSE(form->cursor("mldg")->hasChanges());
}

// Every way the run stops before the marks are stored leaves each report open and the remark the
// user typed pending; only a cancelled or failed store leaves the written file behind.
TEST_F(FrmVbMldgTest, EveryStopKeepsTheReportsOpenAndTheTypedRemark) {
    enum class Stop { Cancel, StoreFails, Semicolon, ParentIsAFile, LineFails };
    struct Case {
        Stop stop;
        const char* name;
        bool fileLeft;
    };
    const Case cases[] = {{Stop::Cancel, "Abbrechen", true},
                          {Stop::StoreFails, "store fails", true},
                          {Stop::Semicolon, "value with ;", false},
                          {Stop::ParentIsAFile, "parent is a file", false},
                          {Stop::LineFails, "second line fails", false}};
    addReport(1);
    addReport(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString file = homeFile(QStringLiteral("%1/VM_1234.txt").arg(int(c.stop)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (c.stop == Stop::Semicolon)
            sql("UPDATE area.mitgl SET ort = 'Rosen;heim' WHERE mid = 3");
        if (c.stop == Stop::ParentIsAFile) {
            QFile blocker(homeFile("blocker"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            file = homeFile("blocker/VM_1234.txt");
        }
        int lines = 0;
        if (c.stop == Stop::LineFails)
            competitions::MeldedateiFile::setDeviceFactoryForTests([&lines](const QString& path) {
                // A device that takes the header and refuses the first report's line.
                struct Failing : QFile {
                    using QFile::QFile;
                    int* count = nullptr;
                    qint64 writeData(const char* data, qint64 len) override {
                        return ++*count > 1 ? -1 : QFile::writeData(data, len);
                    }
                };
                auto f = std::make_unique<Failing>(path);
                f->count = &lines;
                if (!f->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    return std::unique_ptr<QIODevice>();
                return std::unique_ptr<QIODevice>(std::move(f));
            });
        frm_vb_mldg* form = openFromMenu();
        ASSERT_NE(form, nullptr);
        typeRemark(form, "getippt");
        switch (c.stop) {
        case Stop::Cancel:
            expectCreated(ui::Answer::Cancel);
            break;
        case Stop::StoreFails:
            failWrites("mldg");
            expectCreated(ui::Answer::Ok);
            dialogs.expectMessage(text::kNichtAktualisiert, text::kFehler).withIcon(ui::Icon::Information);
            break;
        case Stop::Semicolon:
            dialogs.expectMessage(text::kUnzulaessig + "\nCarl Conrad: Ort", text::kFehler);
            break;
        case Stop::ParentIsAFile:
            dialogs.expectMessage(text::kDateiNichtAngelegt, text::kFehler);
            break;
        case Stop::LineFails:
            dialogs.expectMessage(text::kFehlerMeldungen, text::kFehler);
            break;
        }
        create(form, file);
        dialogs.verifyAllConsumed();
        competitions::MeldedateiFile::setDeviceFactoryForTests({});
        if (c.stop == Stop::StoreFails)
            heal("mldg");
        if (c.stop == Stop::Semicolon)
            sql("UPDATE area.mitgl SET ort = 'Rosenheim' WHERE mid = 3");

        EXPECT_EQ(openReports().size(), 2);
        EXPECT_EQ(QFile::exists(file), c.fileLeft);
        if (c.fileLeft) {
            const VmDatei written = readFile(file);
            ASSERT_EQ(written.lines.size(), 2u);
            EXPECT_EQ(written.at(0, "MLVERMERK"), "getippt");
        }
        EXPECT_TRUE(noTemporary(file));
        engine::Cursor* mldg = form->cursor("mldg");
        EXPECT_TRUE(mldg->rowChanged());
        EXPECT_EQ(mldg->value("vermerk").toText(), "getippt");
        EXPECT_EQ(form->txt_vermerk->text(), "getippt");
        EXPECT_EQ(gridRows(form).size(), 2);
        // Closing without saving: the next case opens the form anew.
        dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
        form->Nav1->click("cmdClose");
        dialogs.verifyAllConsumed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui::FormRegistry::instance().find("frm_vb_mldg"), nullptr);
    }
    EXPECT_EQ(count("SELECT count(*) FROM area.mldg WHERE vermerk = 'getippt'"), 0);
}

// A finished file that cannot replace the target stays beside it, named in the message; nothing
// is marked.
TEST_F(FrmVbMldgTest, AFileThatCannotReplaceTheTargetIsNamed) {
    addReport(2);
    ASSERT_TRUE(QDir().mkpath(target + "/besetzt")); // the target is a folder that is not empty
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    dialogs.expectMessage(text::dateiNichtErsetzt(target, target + ".tmp"), text::kFehler);
    create(form, target);
    dialogs.verifyAllConsumed();
    EXPECT_EQ(readFile(target + ".tmp").lines.size(), 1u);
    EXPECT_EQ(openReports().size(), 1);
}

TEST_F(FrmVbMldgTest, FileDialogProposesTheClubsFileAndFallsBackToItOnCancel) {
    addReport(2);
    frm_vb_mldg* form = openFromMenu();
    ASSERT_NE(form, nullptr);
    const QString proposed = app().cprogdir + "VM_1234.TXT";
    dialogs.expectSaveFile(text::kDateiname, target).withText(proposed);
    form->cmdFileDlg->click();
    EXPECT_EQ(form->txt_meldedatei->text(), target);
    dialogs.expectSaveFile(text::kDateiname, std::nullopt);
    form->cmdFileDlg->click();
    EXPECT_EQ(form->txt_meldedatei->text(), proposed);
    form->txt_meldedatei->clear();
    dialogs.expectMessage(text::kDateiNichtAngegeben, text::kFehler);
    form->cmdCreateDatei->click();
}

} // namespace
} // namespace ctest
