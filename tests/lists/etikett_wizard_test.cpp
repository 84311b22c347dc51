// The label wizard opened from the menu: pools, the reduced filter builder, sort fields, the
// sheet page with its miniature and start label, the sender line, and "Fertig" with the address
// rows, the blank start labels, the fitted layout and one rendered sheet.
#include "lists/lists_fixture.h"

#include "forms/report_direct.h"
#include "frame/menu_builder.h"
#include "lists/frm_etikett_print.h"
#include "report/Layout.h"
#include "report/ReportTestUtil.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace ltest {
namespace {

using engine::Value;
using lists::FrmEtikettPrint;

QStringList texts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// setCurrentItem moves the selection but does not send itemClicked, so the signal is emitted by
// hand for slots that listen to clicks. A text that is not in the list fails and leaves the list
// as it was.
void pick(QListWidget* l, const QString& text) {
    const auto items = l->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    l->setCurrentItem(items.front());
    emit l->itemClicked(items.front());
}

// What a preview showed: the label rows and the pages.
struct Shown {
    QStringList rows; // "absender|vname|fname|ort"
    report::Document document;
    QString layoutFile;
    int previews = 0;
};

// Runs the wizard on known data: three members, four sheets and otherwise empty address tables.
// SetUp installs the preview hook before the wizard opens; a cmdFertig click that gets as far as
// the preview then leaves its layout file, document and label rows in shown, which the tests
// compare. openWizard fetches the form from the registry into w, and the fixture deletes it.
class EtikettWizard : public ListsTest {
protected:
    FrmEtikettPrint* w = nullptr;
    Shown shown;

    void SetUp() override {
        ListsTest::SetUp();
        for (const char* t : {"mitgl", "mitglfkt", "adr", "vb", "ve"})
            sql(QStringLiteral("DELETE FROM area.\"%1\"").arg(QString::fromUtf8(t)));
        // The call runs before the DELETE, so whatever stock sheets it put in are removed and the
        // four sheets below are the whole list.
        ASSERT_TRUE(lists::ensure_etikett(db()).ok());
        sql("DELETE FROM etikett");
        // 3 columns, 8 rows: 7 x 3.6 cm from the top margin 0.45 cm.
        sheet("Drei mal acht", 7, 3.6, 0, 0.45, 0, 0, 3);
        // 2 columns with margins and gaps: L 1, W 9, S 1, T 1.5, H 3, Z 0.5 (8 rows).
        sheet("Zwei mal acht", 9, 3, 1, 1.5, 1, 0.5, 2);
        sheet("Null hoch", 7, 0, 0, 0, 0, 0, 3);
        sheet("Elf", 7, 2.7, 0, 0, 0, 0, 3);
        member("m1", "Anna", "Zeller", "Aachen");
        member("m2", "Bert", "Ärmel", "Bonn");
        member("m3", "Carl", "Ober", "Celle");
        // The rows are read inside the hook because the run closes its cursors afterwards. They
        // are appended, not replaced, so a test that compares the rows of a second run resets
        // shown in between.
        forms::setDirectPreviewHook([this](const QString& file, const report::Document& d) {
            ++shown.previews;
            shown.layoutFile = file;
            shown.document = d;
            engine::Cursor* now = w->session().cursor("cNowEtikett");
            if (!now)
                return;
            for (auto s = now->goTop(); s.ok() && !now->eof(); s = now->skip())
                shown.rows << QStringList{now->value("absender").toText(), now->value("vname").toText(),
                                          now->value("fname").toText(), now->value("ort").toText()}
                                  .join(u'|');
        });
        openWizard();
    }
    // The wizard as "Listen" > "Etiketten-Assistent" opens it (it reads the sheets then).
    void openWizard() {
        // An earlier wizard goes first, and w is set to null so that a failed assertion below does
        // not leave TearDown a dangling pointer to delete again.
        delete w;
        w = nullptr;
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = nullptr;
        for (int i = 1; i <= 6 && !entry; ++i) {
            QAction* a = frame::menus::barOf(QStringLiteral("listen"), i);
            if (a && a->text().remove(u'&') == QLatin1String("Etiketten-Assistent"))
                entry = a;
        }
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
        w = qobject_cast<FrmEtikettPrint*>(ui::FormRegistry::instance().find("frm_etikett_print"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        // The hook reads w, so it is taken away before w is deleted.
        forms::setDirectPreviewHook({});
        delete w;
        ListsTest::TearDown();
    }

    void sheet(const QString& name, double b, double h, double l, double o, double s, double z, int cols) {
        sql("INSERT INTO etikett (e_name, e_abmess, e_breit, e_hoch, e_links, e_oben, e_leer_s, e_leer_z,"
            " e_spalten) VALUES (?, '', ?, ?, ?, ?, ?, ?, ?)",
            {Value(name), Value(b), Value(h), Value(l), Value(o), Value(s), Value(z), Value(cols)});
    }
    void member(const QString& id, const QString& vname, const QString& fname, const QString& ort) {
        sql("INSERT INTO area.mitgl (mkqnr, vname, fname, ort, plz) VALUES (?, ?, ?, ?, '12345')",
            {Value(id), Value(vname), Value(fname), Value(ort)});
    }
    // Page 4 of a pool, with the sheet of that name chosen.
    void toSheet(const QString& pool, const QString& sheetName) {
        // Choosing the pool drops the filter and the sort fields, even when it is the pool already
        // chosen, so a test that needs them sets them after this call. The filter is back at
        // "Alle" by then, so no unfinished condition can hold cmdWeiter back and the loop reaches
        // page 4.
        pick(w->lstAdressPools, pool);
        while (w->page() < 4)
            w->cmdWeiter->click();
        for (int i = 0; i < w->lstEtiketten->topLevelItemCount(); ++i)
            if (w->lstEtiketten->topLevelItem(i)->text(0) == sheetName)
                w->chooseSheet(i);
    }
    void condition(const QString& field, const QString& comparison, const QString& value) {
        pick(w->builder->lst_felder, field);
        pick(w->builder->lst_vergleiche, comparison);
        w->builder->txt_wert->setText(value);
        w->builder->cmdOK->click();
    }
    QStringList addresses() {
        QStringList out;
        // The sender is cut off first, so a blank start label "|||" leaves only separators and is
        // skipped; "Absender|Anna|Zeller|Aachen" gives "Anna Zeller".
        for (const QString& r : shown.rows)
            if (!r.section(u'|', 1).remove(u'|').isEmpty())
                out << r.section(u'|', 1, 1) + u' ' + r.section(u'|', 2, 2);
        return out;
    }
};

TEST_F(EtikettWizard, PoolsPagesAndTheReducedFilterBuilder) {
    EXPECT_EQ(w->windowTitle(), "Gewählter Adresspool ==> Unbekannt");
    EXPECT_EQ(texts(w->lstAdressPools),
              (QStringList{"Adressen", "Funktionsträger", "Mitglieder", "Verbände"}));
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    EXPECT_FALSE(w->cmdZurueck->isEnabled());
    EXPECT_FALSE(w->cmdFertig->isEnabled());
    EXPECT_TRUE(w->cmdSchrift->isEnabled());

    pick(w->lstAdressPools, "Mitglieder");
    EXPECT_EQ(w->windowTitle(), "Gewählter Adresspool ==> Mitglieder");
    EXPECT_EQ(texts(w->lstAllFields),
              (QStringList{"Familienname", "Vorname", "Zusatz 1", "Zusatz 2", "Postleitzahl", "Ort"}));
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 2);
    EXPECT_TRUE(w->cmdZurueck->isEnabled());
    QStringList comparisons;
    for (int i = 0; i < w->builder->lst_vergleiche->count(); ++i)
        comparisons << w->builder->lst_vergleiche->item(i)->text();
    EXPECT_EQ(comparisons,
              (QStringList{"gleich", "kleiner", "kleiner gleich", "größer", "größer gleich", "wie"}));
    EXPECT_TRUE(w->builder->txt_filter->isReadOnly());
    EXPECT_TRUE(w->builder->cmdAppend->isHidden());

    // Other types than text, date and money take the value as typed, pseudo fields included.
    condition("Alter", "größer", "20");
    EXPECT_EQ(w->builder->filterText(), "MIALTER > 20");
    // The trailing AND leaves the filter open, so cmdWeiter reports it and stays on page 2 until
    // the next condition completes it.
    w->builder->cmdUND->click();
    dialogs.expectMessage("Filterbedingung nicht abgeschlossen.", "Fehler").withIcon(ui::Icon::Information);
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 2);
    condition("Name", "wie", "Ob");
    EXPECT_EQ(w->builder->filterText(), "MIALTER > 20 AND mitgl.fname like 'Ob%'");
    // "Löschen..." clears the whole filter wherever the cursor stands.
    w->builder->txt_filter->setCursorPosition(5);
    w->builder->cmdReset->click();
    EXPECT_EQ(w->builder->filterText(), "Alle");

    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 3);
    EXPECT_TRUE(w->cmdWeiter->isEnabled());
    w->cmdWeiter->click();
    EXPECT_EQ(w->page(), 4);
    EXPECT_FALSE(w->cmdWeiter->isEnabled());
    // Fertig becomes available on page 4 and stays so when the user goes back, which lets a later
    // test change the sort fields and finish from page 3.
    EXPECT_TRUE(w->cmdFertig->isEnabled());
    w->cmdZurueck->click();
    EXPECT_TRUE(w->cmdFertig->isEnabled());
}

TEST_F(EtikettWizard, ValueListsOfTheLabelLookupsAndYesNoValuesAsConditionsWriteThem) {
    sql("DELETE FROM area.plz");
    sql("INSERT INTO area.plz (plz, plzort) VALUES ('12345', 'Aachen'), ('54321', 'Bonn')");
    // The comparison stores true for m2 alone, so the filter on marked members must leave Bert as
    // the only address.
    sql("UPDATE area.mitgl SET markiert = (mkqnr = 'm2')");
    pick(w->lstAdressPools, "Mitglieder");
    w->cmdWeiter->click();
    // Clicking a field refills the value list, so the list is read right after the pick, one
    // string per row with the cells joined by '|'.
    auto values = [this](const QString& field) {
        pick(w->builder->lst_felder, field);
        QStringList out;
        for (int i = 0; i < w->builder->lst_werte->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w->builder->lst_werte->topLevelItem(i);
            QStringList cells;
            for (int c = 0; c < item->columnCount(); ++c)
                cells << item->text(c);
            out << cells.join(u'|');
        }
        return out;
    };
    EXPECT_EQ(values("Postleitzahl"), (QStringList{"12345|Aachen", "54321|Bonn"}));
    EXPECT_EQ(values("Markiert"), (QStringList{".f.", ".t."}));
    // A lookup table outside the label wizard's own gives no list: the value is typed.
    EXPECT_TRUE(values("Alter").isEmpty());

    condition("Markiert", "gleich", ".t.");
    EXPECT_EQ(w->builder->filterText(), "mitgl.markiert == .t.");
    while (w->page() < 4)
        w->cmdWeiter->click();
    w->chooseSheet(0);
    w->cmdFertig->click();
    EXPECT_EQ(addresses(), QStringList{"Bert Ärmel"});
}

TEST_F(EtikettWizard, AnotherPoolResetsFilterAndSortFields) {
    pick(w->lstAdressPools, "Mitglieder");
    w->cmdWeiter->click();
    condition("Name", "gleich", "Ober");
    pick(w->lstAllFields, "Ort");
    w->cmdAdd->click();
    EXPECT_EQ(texts(w->lstOrderFields), QStringList{"Ort"});
    EXPECT_TRUE(w->cmdRemove->isEnabled());

    pick(w->lstAdressPools, "Verbände");
    EXPECT_EQ(w->builder->filterText(), "Alle");
    // The builder is back at its start: a condition may be entered, but there is nothing yet that
    // AND or OR could join on to.
    EXPECT_TRUE(w->builder->cmdOK->isEnabled());
    EXPECT_FALSE(w->builder->cmdUND->isEnabled());
    EXPECT_FALSE(w->builder->cmdODER->isEnabled());
    EXPECT_TRUE(texts(w->lstOrderFields).isEmpty());
    EXPECT_EQ(texts(w->lstAllFields),
              (QStringList{"Verband", "Zusatz 1", "Zusatz 2", "Postleitzahl", "Ort"}));
}

TEST_F(EtikettWizard, SheetPageDrawsTheMiniatureAndMarksTheStartLabel) {
    toSheet("Mitglieder", "Zwei mal acht");
    // 2 columns * 8 rows, since (29.7 - 1.5) / (3 + 0.5) = 8.06.
    EXPECT_EQ(w->_anzahletiketten, 16);
    EXPECT_EQ(w->spnZeile->maximum(), 8);
    EXPECT_EQ(w->spnSpalte->maximum(), 2);
    const auto& boxes = w->miniatur->boxes();
    ASSERT_EQ(boxes.size(), 16u);
    // 5 pixels per cm, each measure cut before the positions add up: L 5, W 45, S 5, T 7, H 15, Z 2.
    EXPECT_EQ(boxes[0], QRect(5, 7, 45, 15));
    // The boxes go row by row. The second column begins at 5 + 45 + 5 = 55 and the second row at 7
    // + 15 + 2 = 24; the last box lies seven pitches of 17 down, at 7 + 119 = 126.
    EXPECT_EQ(boxes[1], QRect(55, 7, 45, 15));
    EXPECT_EQ(boxes[2], QRect(5, 24, 45, 15));
    EXPECT_EQ(boxes[15], QRect(55, 126, 45, 15));
    w->spnZeile->setValue(3);
    w->spnSpalte->setValue(2);
    // The start label is counted along the rows here: two full rows of 2 labels and column 2 give
    // 2 * 2 + 2 = 6.
    EXPECT_EQ(w->miniatur->start(), 6);
    // Another sheet starts again at the first label.
    toSheet("Mitglieder", "Drei mal acht");
    EXPECT_EQ(w->miniatur->start(), 1);
    EXPECT_EQ(w->spnZeile->value(), 1);
}

TEST_F(EtikettWizard, FertigRefusesWithoutASheetAndASheetWithoutARow) {
    pick(w->lstAdressPools, "Mitglieder");
    // The pages are walked by hand, since toSheet would choose a sheet; reaching page 4 alone
    // chooses none.
    while (w->page() < 4)
        w->cmdWeiter->click();
    dialogs.expectMessage("Kein Etikett gewählt.", "Fehler").withIcon(ui::Icon::Information);
    w->cmdFertig->click();
    toSheet("Mitglieder", "Null hoch");
    dialogs.expectMessage("Das Etikett passt nicht auf ein A4-Blatt.", "Fehler");
    w->cmdFertig->click();
    EXPECT_EQ(shown.previews, 0);
}

TEST_F(EtikettWizard, BlankStartLabelsFollowTheFillOrder) {
    struct Case {
        const char* order;
        int row, column, blanks;
    };
    // Blanks are the labels before the start label in fill order. By rows, row 2 column 3 on a
    // sheet of 3 columns leaves (2 - 1) * 3 + 2 = 5; by columns, with 8 rows, it leaves (3 - 1) *
    // 8 + 1 = 17.
    const Case cases[] = {{"optVertikal", 1, 1, 0}, {"optHorizontal", 2, 3, 5}, {"optVertikal", 2, 3, 17}};
    toSheet("Mitglieder", "Drei mal acht");
    w->txtAbsender->setText("  Absender  ");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.order << " " << c.row << "/" << c.column);
        shown = {};
        w->findChild<QRadioButton*>(c.order)->click();
        w->spnZeile->setValue(c.row);
        w->spnSpalte->setValue(c.column);
        w->cmdFertig->click();
        ASSERT_EQ(shown.previews, 1);
        // The three members follow the blanks; a blank row has no sender either, and the printed
        // sender has lost its outer spaces.
        ASSERT_EQ(shown.rows.size(), c.blanks + 3);
        for (int i = 0; i < c.blanks; ++i)
            EXPECT_EQ(shown.rows[i], "|||");
        EXPECT_EQ(shown.rows[c.blanks], "Absender|Anna|Zeller|Aachen");
    }
    // The run's cursors are closed afterwards.
    EXPECT_EQ(w->session().cursor("cNowEtikett"), nullptr);
    EXPECT_EQ(w->session().cursor("cTmpEtikett"), nullptr);
}

TEST_F(EtikettWizard, SortFieldsOrderInGermanCollationAndDirection) {
    pick(w->lstAdressPools, "Mitglieder");
    pick(w->lstAllFields, "Familienname");
    w->cmdAdd->click();
    toSheet("Mitglieder", "Drei mal acht");
    // toSheet chose the pool again, which empties the chosen sort fields.
    EXPECT_TRUE(texts(w->lstOrderFields).isEmpty());
    // Going back to page 3 without touching the pool keeps the sheet, so Fertig prints with the
    // sort field added now.
    w->cmdZurueck->click();
    pick(w->lstAllFields, "Familienname");
    w->cmdAdd->click();
    w->cmdFertig->click();
    // Ä sorts with A, so Ärmel comes first; by character code it would stand behind Zeller.
    EXPECT_EQ(addresses(), (QStringList{"Bert Ärmel", "Carl Ober", "Anna Zeller"}));
    shown = {};
    w->optAbsteigend->click();
    w->cmdFertig->click();
    EXPECT_EQ(addresses(), (QStringList{"Anna Zeller", "Carl Ober", "Bert Ärmel"}));
}

TEST_F(EtikettWizard, OfficePoolFiltersTheOfficeRowsAndCountsActiveOffices) {
    // Anna and Bert hold the same office 5, but Bert's is not active, so he is left out with and
    // without a filter; Carl holds office 7.
    sql("INSERT INTO area.mitglfkt (mkqnr, fkt, venr, aktiv) VALUES ('m1', 5, '1201', 1), ('m2', 5, '1201', "
        "0),"
        " ('m3', 7, '1201', 1)");
    pick(w->lstAdressPools, "Funktionsträger");
    w->cmdWeiter->click();
    toSheet("Funktionsträger", "Drei mal acht");
    w->cmdFertig->click();
    EXPECT_EQ(addresses(), (QStringList{"Anna Zeller", "Carl Ober"}));

    // The sheet chosen above survives this new choice of pool, so cmdFertig can run without going
    // through toSheet, which would drop the condition.
    pick(w->lstAdressPools, "Funktionsträger");
    w->cmdWeiter->click();
    condition("Funktion", "gleich", "5");
    EXPECT_EQ(w->builder->filterText(), "mitglfkt.fkt == 5");
    shown = {};
    w->cmdFertig->click();
    EXPECT_EQ(addresses(), QStringList{"Anna Zeller"});
}

TEST_F(EtikettWizard, AssociationsWithoutANameAreSkippedOnlyWithoutAFilter) {
    // V2 has no name but a town, and both share one postal code, so a filter on that code matches
    // both.
    sql("INSERT INTO area.vb (vb, vbbez, vbstrasse, plz, ort, la) VALUES ('V1', 'Landesverband', 'Weg 1', "
        "'12345',"
        " 'Stadt', 'D'), ('V2', '', 'Gasse 2', '12345', 'Dorf', 'D')");
    toSheet("Verbände", "Drei mal acht");
    w->cmdFertig->click();
    EXPECT_EQ(shown.rows, QStringList{"|Landesverband||Stadt"});

    pick(w->lstAdressPools, "Verbände");
    w->cmdWeiter->click();
    condition("Postleitzahl", "gleich", "12345");
    toSheet("Verbände", "Drei mal acht");
    EXPECT_EQ(w->builder->filterText(), "Alle"); // choosing the pool again reset it
    pick(w->lstAdressPools, "Verbände");
    w->cmdWeiter->click();
    condition("Postleitzahl", "gleich", "12345");
    // Walks to page 4 by hand, which keeps the condition; the sheet chosen earlier still holds.
    while (w->page() < 4)
        w->cmdWeiter->click();
    shown = {};
    w->cmdFertig->click();
    EXPECT_EQ(shown.rows, (QStringList{"|Landesverband||Stadt", "|||Dorf"}));
}

TEST_F(EtikettWizard, SenderLineFromTheClubRow) {
    struct Case {
        const char* fields; // absender|vname|fname|straße|land|plz|ort
        const char* before;
        const char* after;
        bool message;
    };
    // An own sender text wins and is trimmed. Otherwise the line is put together from name,
    // street, country with postal code, and town; empty parts go together with their separator, as
    // in "Muster - Ort". A street alone gives the message and leaves the line as it was, while a
    // row with nothing in it clears the line without a message.
    const Case cases[] = {
        {" Eigener Absender |Max|Muster|Weg 1|D|12345|Ort", "", "Eigener Absender", false},
        {"|Max|Muster|Weg 1|D|12345|Ort", "", "Max Muster - Weg 1 - D 12345 - Ort", false},
        {"||Muster||||Ort", "", "Muster - Ort", false},
        {"|||Weg 1|||", "alt", "alt", true},
        {"|||||||", "alt", "", false},
    };
    toSheet("Mitglieder", "Drei mal acht");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const QStringList f = QString::fromUtf8(c.fields).split(u'|');
        sql("DELETE FROM area.ve");
        sql("INSERT INTO area.ve (venr, absender, vname, fname, \"straße\", land, plz, ort) VALUES"
            " ('1201', ?, ?, ?, ?, ?, ?, ?)",
            {Value(f[0]), Value(f[1]), Value(f[2]), Value(f[3]), Value(f[4]), Value(f[5]), Value(f[6])});
        // The old text shows whether the click overwrote the line or left it.
        w->txtAbsender->setText(QString::fromUtf8(c.before));
        if (c.message)
            dialogs
                .expectMessage(
                    "Absenderdaten nicht verfügbar.\n\nBitte prüfen Sie die Daten Ihres Vereines...",
                    "Fehler")
                .withIcon(ui::Icon::Information);
        w->cmdAbsender->click();
        EXPECT_EQ(w->txtAbsender->text(), QString::fromUtf8(c.after));
    }
}

TEST_F(EtikettWizard, GeneratedLayoutFitsTheSheetAndTakesTheChosenFont) {
    toSheet("Mitglieder", "Zwei mal acht");
    w->findChild<QRadioButton*>("optHorizontal")->click();
    w->cmdFertig->click();
    ASSERT_EQ(shown.previews, 1);
    EXPECT_EQ(shown.layoutFile, w->tmpEtikettFile());
    EXPECT_FALSE(shown.layoutFile.startsWith(app().akt_report_dir));

    report::Layout base, made;
    ASSERT_TRUE(base.load(QDir(app().akt_report_dir).filePath("OrgEtikett.json")));
    ASSERT_TRUE(made.load(w->tmpEtikettFile()));
    // 3937 layout units make one centimetre, so these are the measures of the chosen sheet
    // converted.
    const double L = 3937, W = 9 * 3937, S = 3937, T = 1.5 * 3937, H = 3 * 3937, Z = 0.5 * 3937;
    const report::Record* head = made.header();
    ASSERT_NE(head, nullptr);
    // The header record carries the column setup: two columns, the left margin as position, the
    // label width, and the gap between columns as height. bottom is expected with the horizontal
    // order chosen above.
    EXPECT_EQ(head->vpos, 2);
    EXPECT_DOUBLE_EQ(head->hpos, L);
    EXPECT_DOUBLE_EQ(head->width, W);
    EXPECT_DOUBLE_EQ(head->height, S);
    EXPECT_TRUE(head->bottom);
    // Three bands share out the 29.7 cm (116928.9 units): the top margin, one label with its gap,
    // and what is left under eight rows, here 29.7 - 1.5 - 8 * 3.5 = 0.2 cm or 787.4 units.
    EXPECT_DOUBLE_EQ(made.findFirst(9, 1)->height, T);
    EXPECT_DOUBLE_EQ(made.findFirst(9, 4)->height, H + Z);
    EXPECT_NEAR(made.findFirst(9, 7)->height, 116928.9 - T - (H + Z) * 8, 1e-6);
    const auto baseFields = base.findAll(8);
    const auto madeFields = made.findAll(8);
    ASSERT_EQ(baseFields.size(), madeFields.size());
    // The fields are compared pairwise with the base layout in the same order. Each is as wide as
    // the label less 1969 units, about half a centimetre, and moves down by the top margin.
    for (qsizetype i = 0; i < madeFields.size(); ++i) {
        SCOPED_TRACE(madeFields[i]->expr.toStdString());
        EXPECT_DOUBLE_EQ(madeFields[i]->width, W - 1969);
        EXPECT_DOUBLE_EQ(madeFields[i]->vpos, baseFields[i]->vpos + T);
        const bool sender = madeFields[i]->expr == "cNowEtikett.absender";
        // Down to the label's lower edge, not into the row gap.
        EXPECT_DOUBLE_EQ(madeFields[i]->height, sender ? baseFields[i]->height : H - baseFields[i]->vpos);
        EXPECT_EQ(madeFields[i]->fontface, baseFields[i]->fontface); // no font chosen
    }

    // In QFont's text form this is 12 point, weight 700 and italic, which must arrive as font
    // style 3. The choice applies to the address fields; the sender keeps Arial at size 6.
    dialogs.expectFont("Schrift", "Verdana,12,-1,5,700,1,0,0,0,0");
    w->cmdSchrift->click();
    EXPECT_TRUE(w->_new_font);
    w->cmdFertig->click();
    ASSERT_TRUE(made.load(w->tmpEtikettFile()));
    for (const report::Record* r : made.findAll(8)) {
        SCOPED_TRACE(r->expr.toStdString());
        const bool sender = r->expr == "cNowEtikett.absender";
        EXPECT_EQ(r->fontface, sender ? "Arial" : "Verdana");
        EXPECT_EQ(r->fontsize, sender ? 6 : 12);
        EXPECT_EQ(r->fontstyle, sender ? 0 : 3);
    }
    // Cancelling the font dialog returns to the layout's own fonts.
    dialogs.expectFont("Schrift", std::nullopt);
    w->cmdSchrift->click();
    w->cmdFertig->click();
    ASSERT_TRUE(made.load(w->tmpEtikettFile()));
    for (const report::Record* r : made.findAll(8))
        EXPECT_EQ(r->fontface, "Arial");
}

TEST_F(EtikettWizard, TopMarginZeroWithElevenRowsLeavesNoPageFooter) {
    toSheet("Mitglieder", "Elf");
    w->cmdFertig->click();
    report::Layout made;
    ASSERT_TRUE(made.load(w->tmpEtikettFile()));
    // 11 * 2.7 uses up the 29.7 cm completely. The remainder may differ from 0 by floating point,
    // so it is compared with a tolerance.
    EXPECT_NEAR(made.findFirst(9, 7)->height, 0, 1e-6);
    EXPECT_EQ(w->_anzahletiketten, 33);
}

TEST_F(EtikettWizard, RenderedSheetPutsEachLabelAtItsColumnAndRow) {
    toSheet("Mitglieder", "Zwei mal acht");
    w->findChild<QRadioButton*>("optHorizontal")->click();
    w->spnSpalte->setValue(2); // one blank label first
    w->cmdFertig->click();
    ASSERT_EQ(shown.document.pages.size(), 1u);
    // The name line of each address: column k begins L + (k-1)(W+S), row j begins T + (j-1)(H+Z).
    const double L = 3937, W = 9 * 3937, S = 3937, T = 1.5 * 3937, H = 3 * 3937, Z = 0.5 * 3937;
    // The base layout supplies the offset of the name field inside a label; it is not fitted to
    // the sheet, so its vpos has no top margin added yet.
    report::Layout base;
    ASSERT_TRUE(base.load(QDir(app().akt_report_dir).filePath("OrgEtikett.json")));
    const report::Record* name = nullptr;
    for (const report::Record* r : base.findAll(8))
        if (r->expr.contains("vname"))
            name = r;
    ASSERT_NE(name, nullptr);
    struct Where {
        const char* text;
        int column, row;
    };
    // Filled by rows after one blank, Anna takes column 2 of row 1, then Bert and Carl fill row 2.
    // Bert's label therefore begins 1 cm from the left and 1.5 + 3.5 = 5 cm from the top.
    const Where expected[] = {{"Anna Zeller", 2, 1}, {"Bert Ärmel", 1, 2}, {"Carl Ober", 2, 2}};
    for (const Where& e : expected) {
        SCOPED_TRACE(e.text);
        const report::TextItem* found = nullptr;
        for (const report::Item& item : shown.document.pages[0].items)
            if (const auto* t = std::get_if<report::TextItem>(&item);
                t && t->text == QString::fromUtf8(e.text))
                found = t;
        ASSERT_NE(found, nullptr);
        // The left edge must match within one unit, while the baseline only has to lie inside the
        // field's height, since it depends on the font's metrics.
        EXPECT_NEAR(found->x, L + (e.column - 1) * (W + S) + name->hpos, 1.0);
        const double top = T + (e.row - 1) * (H + Z) + name->vpos;
        EXPECT_GT(found->baseline, top);
        EXPECT_LT(found->baseline, top + name->height);
    }
    // The blank first label prints nothing.
    for (const report::Item& item : shown.document.pages[0].items) {
        if (const auto* t = std::get_if<report::TextItem>(&item)) {
            // The area of the first label ends 10 cm from the left and, gap included, 5 cm from
            // the top.
            EXPECT_FALSE(t->x < L + W && t->baseline < T + H + Z) << t->text.toStdString();
        }
    }
}

// A word of a PDF page as pdftotext -bbox reads it, in points from the page's top left corner.
struct PdfWord {
    QString text;
    double x0, y0, x1, y1;
};

// One list per page, in page order. The expression matches either a page start or a word; a page
// start opens a new list and words go to the last one, so an empty page still counts. Of the
// character entities only the ampersand is turned back.
QList<QList<PdfWord>> pdfWords(const QString& pdf) {
    const QString xhtml = reporttest::runTool("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    QList<QList<PdfWord>> pages;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" "
                       "yMax=\"([^\"]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page "))
            pages.append(QList<PdfWord>());
        else if (!pages.isEmpty())
            pages.last().append({m.captured(5).replace("&amp;", "&"), m.captured(1).toDouble(),
                                 m.captured(2).toDouble(), m.captured(3).toDouble(),
                                 m.captured(4).toDouble()});
    }
    return pages;
}

// Labels for the stock sheets and small ones down to 1,7 cm high, 70 addresses each (more than
// one page of the smallest labels): in the PDF every word of every address stands inside its own
// label, none is missing, and nothing stands outside the labels (the sender line may be left
// out where it does not fit, but where it prints it stays inside too).
TEST_F(EtikettWizard, EveryWordOfEveryAddressStandsInsideItsOwnLabelOnEverySheet) {
    sql("DELETE FROM area.mitgl");
    const char* streets[] = {"Lindenstraße 12", "Am Mühlbach 3a", "Hauptstr. 145", "Im Grün 7"};
    const char* towns[] = {"Freiburg", "Titisee-Neustadt", "Bad Krozingen", "Lörrach", "Müllheim"};
    // Additions on every third and fifth address vary the number of lines, while the first and
    // family names carry the running number, so a word on the wrong label is noticed. The key is
    // padded to two digits, which keeps k02 before k10 in text order.
    for (int i = 0; i < 70; ++i)
        sql("INSERT INTO area.mitgl (mkqnr, anrede, vname, fname, zusatz1, zusatz2, \"straße\", plz, ort)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Value(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'))), Value(i % 2 ? "Herrn" : "Frau"),
             Value(QStringLiteral("Vor%1").arg(i)), Value(QStringLiteral("Schütz%1").arg(i)),
             Value(i % 3 ? QString() : QStringLiteral("c/o Familie Nr%1").arg(i)),
             Value(i % 5 ? QString() : QStringLiteral("Postfach %1").arg(100 + i)), Value(streets[i % 4]),
             Value(QStringLiteral("79%1").arg(100 + i)), Value(towns[i % 5])});
    sql("DELETE FROM etikett");
    ASSERT_TRUE(lists::ensure_etikett(db()).ok()); // the stock sheets
    // name, width, height, left, top, column gap, row gap, columns
    sheet("5 x 13 klein", 3.8, 2.12, 1.0, 1.07, 0, 0, 5);
    sheet("4 x 16 flach", 4.8, 1.7, 0.9, 1.25, 0, 0, 4);
    sheet("3 x 15 mit Abstand", 6.4, 1.7, 0.6, 0.6, 0.3, 0.2, 3);
    sheet("2 x 8 groß", 9.9, 3.5, 0.4, 0.8, 0.2, 0.1, 2);
    // The wizard opened in SetUp read the old sheets, so it is opened again.
    openWizard();
    auto sheets = lists::etikett_rows(db());
    ASSERT_TRUE(sheets.ok());
    ASSERT_EQ(sheets->size(), 9u);
    ASSERT_NE(w, nullptr);
    w->txtAbsender->setText("SV Musterdorf - Am Anger 1 - 79100 Freiburg");

    // Every label row as the run made it: its words, address and sender apart.
    struct Label {
        QStringList address, sender;
    };
    QList<Label> labels;
    // This hook replaces the one from SetUp and writes to locals of this test; TearDown removes it
    // before another preview could run.
    forms::setDirectPreviewHook([&](const QString&, const report::Document& d) {
        ++shown.previews;
        shown.document = d;
        labels.clear();
        engine::Cursor* now = w->session().cursor("cNowEtikett");
        for (auto st = now->goTop(); st.ok() && !now->eof(); st = now->skip()) {
            Label l;
            // The texts are split at spaces because pdftotext reports single words; land is not
            // inserted above, so it adds no word.
            for (const char* f :
                 {"anrede", "vname", "fname", "zusatz1", "zusatz2", "straße", "plz", "ort", "land"})
                l.address << now->value(QString::fromUtf8(f)).toText().split(u' ', Qt::SkipEmptyParts);
            l.sender = now->value("absender").toText().split(u' ', Qt::SkipEmptyParts);
            labels << l;
        }
    });
    QTemporaryDir out;
    const double pt = 72.0 / 2.54; // points per cm
    for (const lists::Etikett& e : *sheets) {
        SCOPED_TRACE(e.e_name.toStdString());
        toSheet("Mitglieder", e.e_name);
        ASSERT_EQ(w->_anzahletiketten, lists::rowsPerSheet(e) * e.e_spalten);
        const int previews = shown.previews;
        w->cmdFertig->click();
        ASSERT_EQ(shown.previews, previews + 1);
        // A newly chosen sheet starts at its first label, so there are no blanks and the 70 rows
        // are the 70 addresses.
        ASSERT_EQ(labels.size(), 70);
        const QString pdf = reporttest::toPdf(shown.document, out.path(), QStringLiteral("s%1").arg(e.e_id));
        ASSERT_FALSE(pdf.isEmpty());
        const QList<QList<PdfWord>> pages = pdfWords(pdf);
        const int rows = lists::rowsPerSheet(e), perSheet = rows * e.e_spalten;
        // Rounded up to whole pages: the sheet with 5 * 13 = 65 labels needs (70 + 64) / 65 = 2.
        ASSERT_EQ(pages.size(), (70 + perSheet - 1) / perSheet);
        const double cm = 1.0 / double(lists::kMeasureUnit);
        // One flag per word, over all pages in a row; base is the place of the current page's
        // first word.
        std::vector<bool> used;
        for (int p = 0; p < pages.size(); ++p)
            for (int k = 0; k < pages[p].size(); ++k)
                used.push_back(false);
        int base = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QList<PdfWord>& words = pages[p];
            for (int i = 0; i < perSheet && p * perSheet + i < 70; ++i) {
                const Label& l = labels[p * perSheet + i];
                // "Vertikal": down each column first.
                const int column = i / rows, row = i % rows;
                // With 13 rows, index 14 is column 1, row 1, both counted from 0. Whole units
                // times cm give centimetres, and times pt points. Width plus gap is the step from
                // column to column, but the label's own right edge leaves out the gap.
                const double x0 = (e.e_links + column * (e.e_breit + e.e_leer_s)) * cm * pt;
                const double y0 = (e.e_oben + row * (e.e_hoch + e.e_leer_z)) * cm * pt;
                const double x1 = x0 + e.e_breit * cm * pt, y1 = y0 + e.e_hoch * cm * pt;
                QStringList inside;
                for (int k = 0; k < words.size(); ++k) {
                    const PdfWord& wd = words[k];
                    // 0.3 points, about a tenth of a millimetre, allow for rounding; the word has
                    // to lie inside with all four edges.
                    if (wd.x0 >= x0 - 0.3 && wd.x1 <= x1 + 0.3 && wd.y0 >= y0 - 0.3 && wd.y1 <= y1 + 0.3) {
                        inside << wd.text;
                        used[base + k] = true;
                    }
                }
                QStringList missing;
                // removeOne takes one occurrence at a time, so a word needed twice has to be
                // printed twice. The address is served before the sender because both can hold the
                // same word: the first address is in 79100 Freiburg, as the sender is, and a
                // sender line left out must not use up its words.
                for (const QString& word : l.address) {
                    if (!inside.removeOne(word))
                        missing << word;
                }
                for (const QString& word : l.sender)
                    inside.removeOne(word);
                EXPECT_TRUE(missing.isEmpty() && inside.isEmpty())
                    << "label " << p * perSheet + i + 1 << " misses \"" << missing.join(' ').toStdString()
                    << "\", holds besides \"" << inside.join(' ').toStdString() << '"';
            }
            // After all labels of the page, a word without a flag was printed in a margin, in a
            // gap or across an edge.
            for (int k = 0; k < words.size(); ++k)
                EXPECT_TRUE(used[base + k]) << "outside every label: " << words[k].text.toStdString();
            base += int(words.size());
        }
    }
}

TEST_F(EtikettWizard, ALabelTooLowForTheAddressLinesIsRefusedWhenTheLayoutIsMade) {
    // Three columns of 7 cm and 24 rows pass the width and row rules, so the refusal can only come
    // from making the layout.
    sheet("Zu niedrig", 7, 1.2, 0, 0, 0, 0, 3);
    openWizard();
    toSheet("Mitglieder", "Zu niedrig");
    // Two messages follow each other, the reason first. The failed run must still close its cursor
    // and show no preview.
    dialogs.expectMessage("Die Adresszeilen passen nicht in die Höhe des Etiketts.", "Fehler")
        .withIcon(ui::Icon::Information);
    dialogs.expectMessage("Etikett konnte nicht erstellt werden.", "Fehler");
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(shown.previews, 0);
    EXPECT_EQ(w->session().cursor("cNowEtikett"), nullptr);
}

} // namespace
} // namespace ltest
