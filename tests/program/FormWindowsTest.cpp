// Every form the main menu opens, closed every way it can be: its own close button, Escape and its
// window's close box. Each way leaves no window behind, and the form opens wholly inside the main
// window's area.
#include "FreshAreaFixture.h"
#include "ReadableChecks.h"

#include "ui/FormKeys.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using ptest::FreshAreaTest;

enum class Way { Button, Escape, CloseBox };

const char* wayName(Way way) {
    switch (way) {
    case Way::Button:
        return "button";
    case Way::Escape:
        return "Escape";
    case Way::CloseBox:
        return "close box";
    }
    return "";
}

struct MenuForm {
    const char* pad;
    const char* entry;
    const char* form;                   // the form the entry opens
    const char* closeBoxAsks = nullptr; // the question its window's close box asks first (answered Ok)
};

const MenuForm kForms[] = {
    {"Daten", "Mitglied", "frm_edit_mitgl"},
    {"Daten", "Verein", "frm_list"},
    {"Daten", "Tabellen", "frm_tblbox"},
    {"Beitrag", "Sollstellung", "frm_beitrag_soll"},
    {"Beitrag", "Beitragssatz", "frm_edit_beitrag"},
    {"Beitrag", "Lastschrift", "frm_lastschrift"},
    {"Listen", "Listen-Assistent", "frm_listen_print"},
    {"Listen", "Etiketten-Assistent", "frm_etikett_print"},
    {"Listen", "Etikette bearbeiten", "frm_etikett_sel", "Formular wirklich schließen?"},
    {"Statistik", "Statistik", "frm_statistik"},
    {"Einstellungen", "Drucken", "frm_print_env"},
    {"Einstellungen", "Optionen", "frmopt"},
    {"Einstellungen", "Benutzer", "frmBen"},
    {"Datenbank", "Reorganisieren", "a1_form"},
    {"Datenbank", "ZIP-Assistent", "frmArchive"},
};

class FormWindows : public FreshAreaTest {
protected:
    QWidget* frameOf(QWidget* form) {
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        return sub ? static_cast<QWidget*>(sub) : form;
    }
    // Whether the window of the form offers a close box.
    bool hasCloseBox(QWidget* form) {
        QWidget* frame = frameOf(form);
        const Qt::WindowFlags flags = frame->windowFlags();
        return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
    }
    const char* closeBoxAsks = nullptr;
    void close(QWidget* form, Way way) {
        switch (way) {
        case Way::Button:
            ui::closeButtonOf(form)->click();
            break;
        case Way::Escape: {
            QWidget* target = QApplication::focusWidget();
            if (!target || !form->isAncestorOf(target))
                target = form;
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        }
        case Way::CloseBox:
            if (closeBoxAsks)
                dialogs.expectMessage(QString::fromUtf8(closeBoxAsks), "Schließen", ui::Answer::Ok);
            frameOf(form)->close();
            break;
        }
        settle();
    }
};

TEST_F(FormWindows, EveryWayOfClosingAFormClosesItsWindow) {
    ASSERT_TRUE(shownWindows().isEmpty());
    for (const MenuForm& m : kForms) {
        for (const Way way : {Way::Button, Way::Escape, Way::CloseBox}) {
            SCOPED_TRACE(std::string(m.pad) + " > " + m.entry + ", " + wayName(way));
            choose(QString::fromUtf8(m.pad), QString::fromUtf8(m.entry));
            QWidget* form = ui::FormRegistry::instance().find(QString::fromLatin1(m.form));
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(shownWindows().isEmpty());
            // Wholly inside the main window's area.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
                EXPECT_TRUE(area()->viewport()->rect().contains(sub->geometry()))
                    << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x"
                    << sub->height();
            }
            if ((way == Way::Button && !ui::closeButtonOf(form)) ||
                (way == Way::CloseBox && !hasCloseBox(form))) {
                frameOf(form)->close();
                settle();
                EXPECT_TRUE(shownWindows().isEmpty());
                continue;
            }
            closeBoxAsks = m.closeBoxAsks;
            close(form, way);
            EXPECT_TRUE(shownWindows().isEmpty())
                << shownWindows().size() << " windows left, the first "
                << (shownWindows().isEmpty() ? "" : shownWindows().front()->windowTitle().toStdString());
            EXPECT_EQ(ui::FormRegistry::instance().find(QString::fromLatin1(m.form)), nullptr);
            // Whatever is left is closed for the next form.
            for (QWidget* w : shownWindows())
                w->close();
            settle();
        }
    }
}

// On the smallest screen (1366 x 768) every form the main menu opens shows its title, labels,
// buttons, column headers and the texts of its rows whole, and its access keys once each. A member
// with a long name and street stands in the member grid.
TEST_F(FormWindows, EveryMenuFormReadsWhollyOnTheSmallestScreen) {
    sql("INSERT INTO area.la (la, labez) VALUES ('D', 'Deutschland')");
    sql("INSERT INTO area.mitgl (mkqnr, fname, vname, straße, land, plz, ort, geboren, geschlecht, nation) "
        "VALUES ('KQ0000000001', 'Müller-Lüdenscheidt', 'Hildegard', 'Bahnhofstraße 123', 'D', '80331', "
        "'München', '1980-05-15', 'W', 'D')");
    for (const MenuForm& m : kForms) {
        SCOPED_TRACE(std::string(m.pad) + " > " + m.entry);
        choose(QString::fromUtf8(m.pad), QString::fromUtf8(m.entry));
        QWidget* form = ui::FormRegistry::instance().find(QString::fromLatin1(m.form));
        ASSERT_NE(form, nullptr);
        settle();
        ptest::expectReadable(form);
        ptest::expectAccessKeys(form);
        if (m.closeBoxAsks)
            dialogs.expectMessage(QString::fromUtf8(m.closeBoxAsks), "Schließen", ui::Answer::Ok);
        frameOf(form)->close();
        settle();
        for (QWidget* w : shownWindows())
            w->close();
        settle();
    }
}

} // namespace
