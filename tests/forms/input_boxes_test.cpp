// The date box, the amount boxes and the guard that keeps the focus in a refused box.
#include "common/AppTest.h"
#include "common/TypeText.h"
#include "engine/Cursor.h"
#include "forms/field_guard.h"
#include "forms/input_boxes.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using engine::Date;
using engine::Money;

// Types keystrokes into real widgets and compares what a box shows with what it parses to. The
// date and amount tables each make a new box per case, while the guard tests share one form on
// which a check refuses dates after today. Those tests then try to leave the box by key, click,
// page tab or shortcut and read the focus, the refusing box and the click count. An expected
// message has to be registered before the action that raises it, and after an action on the form
// the event loop runs briefly before the state is read.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    box->del();
    // Input masks keep their separators when the text is deleted, so the cursor is set to the
    // start for the first digit to land in the day.
    box->setCursorPosition(0);
    vtest::typeText(box, text);
}

TEST(DateBox, BlankTypedAndMalformedDates) {
    struct Case {
        const char* typed;
        std::optional<Date> date;
    };
    // Date::empty() and nullopt are different answers: a blank box holds a valid empty date, while
    // text that gives no calendar day holds none. 29022024 passes because 2024 is a leap year.
    const Case cases[] = {
        {"", Date::empty()},
        {"24122009", Date::of(2009, 12, 24)},
        {"01.03.2024", Date::of(2024, 3, 1)},
        {"2912", std::nullopt},     // the year is missing
        {"31022023", std::nullopt}, // no such day
        {"29022024", Date::of(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        forms::DateBox box;
        // A Qt mask may carry a suffix naming the blank character, so only the ten characters of
        // the pattern are compared.
        EXPECT_EQ(box.inputMask().left(10), "99.99.9999");
        typeInto(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.date(), c.date);
        // Blank depends on the typed text and not on the parse: "2912" gives no date, yet the box
        // is not blank.
        EXPECT_EQ(box.isBlank(), QString::fromLatin1(c.typed).isEmpty());
    }
    forms::DateBox box;
    box.setDate(Date::of(2001, 7, 4));
    EXPECT_EQ(box.text(), "04.07.2001");
    // Starts from a filled box, so this shows that an empty date removes the earlier text.
    box.setDate(Date::empty());
    EXPECT_TRUE(box.isBlank());
    EXPECT_EQ(box.date(), Date::empty());
}

TEST(AmountBox, TakesItsDigitsAndTwoDecimalsOnly) {
    struct Case {
        int whole;
        const char* typed;
        const char* shown; // what the validator let through
        std::optional<Money> money;
    };
    const Case cases[] = {
        {4, "48,00", "48,00", Money::fromCents(4800)},
        {4, "1234,56", "1234,56", Money::fromCents(123456)},
        {4, "12345", "1234", Money::fromWhole(1234)},         // a fifth digit is refused
        {5, "12345,5", "12345,5", Money::fromCents(1234550)}, // the five-digit box takes it
        {4, "7,505", "7,50", Money::fromCents(750)},          // a third decimal is refused
        {4, "1.234,5", "1.234,5", Money::fromCents(123450)},
        {4, "abc", "", std::nullopt},
        {4, "-5", "-5", Money::fromWhole(-5)},
        {4, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        forms::AmountBox box(c.whole);
        typeInto(&box, QString::fromLatin1(c.typed));
        // Refused keys drop out one by one while the accepted ones stay, so text and value are
        // checked separately: "7,505" leaves "7,50", which reads as 750 cents.
        EXPECT_EQ(box.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(box.money(), c.money);
    }
    forms::AmountBox box(5);
    // 1234550 cents are 12345,50 and need five whole digits, hence the box made with 5.
    box.setMoney(Money::fromCents(1234550));
    EXPECT_EQ(box.money(), Money::fromCents(1234550)) << "what the box shows reads back";
    box.setMoney(std::nullopt);
    EXPECT_EQ(box.text(), "");
}

// A form with a guarded date box, a second box, a button that takes the focus, a button that
// takes none and a second page.
class FieldGuardTest : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        auto* layout = new QVBoxLayout(&form);
        tabs = new QTabWidget(&form);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        date = new forms::DateBox(page);
        // Qt's default tab order follows creation, so Tab leads from date to other; the first
        // guard test relies on that.
        other = new forms::txt(page);
        pageLayout->addWidget(date);
        pageLayout->addWidget(other);
        tabs->addTab(page, "Mitglied");
        tabs->addTab(new QWidget, "Telefon");
        button = new QPushButton("Speichern", &form);
        flat = new QPushButton("&Neu", &form);
        // A click on this button leaves the focus in the date box, so no loss of focus can trigger
        // the check. The "&" in its label also makes Alt+N its shortcut.
        flat->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(tabs);
        layout->addWidget(button);
        layout->addWidget(flat);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(flat, &QPushButton::clicked, [this] { ++clicks; });
        guard = new forms::FieldGuard(&form);
        // True lets the user leave. Blank and unreadable dates pass, and so does today, because
        // the comparison is strict. The check shows its own message, so each refused run uses up
        // one expected dialog.
        guard->guard(date, [this] {
            const auto d = date->date();
            if (d && d->hasValue() && d->qdate() > QDate::currentDate()) {
                ui::messageBox("Datum in der Zukunft nicht erlaubt.", "Hinweis", ui::Icon::Information);
                return false;
            }
            return true;
        });
        form.show();
        QApplication::setActiveWindow(&form);
        // Focus changes take effect only in an active window, so the test stops here if the form
        // does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Eight digits without dots, since the mask supplies them: 4 July 2001 is typed as 04072001.
    void typeDate(const QDate& d) { typeInto(date, d.toString("ddMMyyyy")); }
    void settle() { QTest::qWait(20); }
    void expectRefusal() {
        dialogs.expectMessage("Datum in der Zukunft nicht erlaubt.", "Hinweis")
            .withIcon(ui::Icon::Information);
    }

    QWidget form;
    QTabWidget* tabs = nullptr;
    forms::DateBox* date = nullptr;
    forms::txt* other = nullptr;
    QPushButton* button = nullptr;
    QPushButton* flat = nullptr;
    forms::FieldGuard* guard = nullptr;
    // Counts both buttons together, so zero proves that neither was reached.
    int clicks = 0;
};

TEST_F(FieldGuardTest, RefusedBoxKeepsTheFocusUntilItPasses) {
    typeDate(QDate::currentDate().addDays(1));
    expectRefusal();
    QTest::keyClick(date, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(guard->refusing(), date);
    dialogs.verifyAllConsumed();

    typeDate(QDate::currentDate());
    QTest::keyClick(date, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(guard->refusing(), nullptr);
}

TEST_F(FieldGuardTest, NoButtonTabOrShortcutIsReachedWhileRefused) {
    typeDate(QDate::currentDate().addDays(3));
    // Each way out asks the check again; the refusal's message is shown each time.
    expectRefusal(); // the click on the button moves the focus there first
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    expectRefusal();
    QTest::mouseClick(flat, Qt::LeftButton);
    settle();
    expectRefusal();
    // The click needs the centre of the second tab's rectangle, as the default position is the
    // middle of the whole bar.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    settle();
    expectRefusal();
    QTest::keyClick(date, Qt::Key_N, Qt::AltModifier);
    settle();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), date);

    // Once the value passes, the same click goes through at once.
    typeDate(QDate::currentDate().addDays(-1));
    QTest::mouseClick(flat, Qt::LeftButton);
    settle();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FieldGuardTest, ButtonWithoutFocusRunsTheCheckOfTheFocusedBoxFirst) {
    date->setFocus();
    settle();
    typeDate(QDate::currentDate().addDays(1));
    expectRefusal();
    QTest::mouseClick(flat, Qt::LeftButton);
    settle();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(guard->refusing(), date);
    // checkFocused() runs the check again, so the message comes a second time and needs its own
    // expectation.
    expectRefusal();
    EXPECT_FALSE(guard->checkFocused()) << "still refused";
    dialogs.verifyAllConsumed();
}

} // namespace
