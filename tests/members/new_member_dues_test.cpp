// A member entered in the editor is a current member for the runs over current members: his
// leaving date is stored as the empty date, and the charging run charges him without a restart.
#include "pages_fixture.h"

#include "dues/sollstellung.h"
#include "members/texts.h"

#include <QAbstractButton>

#include <algorithm>

namespace mtest {
namespace {

using engine::Value;

// Adds nothing to PagesTest but a suite name; the open editor and its cursor come from there.
class NewMemberDuesTest : public PagesTest {};

// Goes from the add button through the save to the charging run within one session, so the run has
// to see the new member as he was just stored.
TEST_F(NewMemberDuesTest, AMemberEnteredInTheEditorIsChargedByTheNextRun) {
    ASSERT_NE(open(), nullptr);
    form->findChild<QWidget*>("Nav_mitgl1")->findChild<QAbstractButton*>("cmdAddNew")->click();
    settle();
    // Sets the fields on the cursor instead of typing them, and each one must be accepted. The fee
    // is given in cents, so 4800 stands for 48.00.
    for (const auto& [name, v] :
         std::vector<std::pair<const char*, Value>>{{"vname", Value(QString("Lena"))},
                                                    {"fname", Value(QString("Neu"))},
                                                    {"straße", Value(QString("Hauptstr. 1"))},
                                                    {"plz", Value(QString("12345"))},
                                                    {"ort", Value(QString("Oberdorf"))},
                                                    {"geboren", Value(engine::Date::of(1990, 4, 1))},
                                                    {"geschlecht", Value(QString("W"))},
                                                    {"beitrag", Value(engine::Money::fromCents(4800))},
                                                    {"bankeinzug", Value::logical(true)},
                                                    {"kontonr", Value(QString("4711"))},
                                                    {"blz", Value(QString("37050198"))}})
        ASSERT_TRUE(mitgl().set(QString::fromUtf8(name), v).ok()) << name;
    // All three messages are queued before save(): the question answered with Yes, then the
    // notices about the new report and the new membership. verifyAllConsumed() fails if one of
    // them did not appear.
    dialogs.expectMessage(members::text::kSaveQuestion, members::text::kSaveCaption, ui::Answer::Yes);
    dialogs.expectMessage("Verbandsmeldung mit dem Meldegrund\n\n> Neumeldung (KA 41) <\n\nerstellt.",
                          "Mitglied");
    dialogs.expectMessage("Mitgliedschaft hinzugefügt.", "Mitglied");
    save();
    dialogs.verifyAllConsumed();
    ASSERT_FALSE(mitgl().hasChanges());
    // The mid is read back by the family name, which only works while no other member is called
    // "Neu".
    const int64_t mid = value("SELECT mid FROM area.mitgl WHERE fname = 'Neu'").toInt();
    // The first column is 0 because the leaving date is not null, and the second is empty text,
    // which together give "0|". A null would give 1 in the first column.
    EXPECT_EQ(rows("SELECT austritt IS NULL, austritt FROM area.mitgl WHERE mid = ?", {Value(mid)}),
              QStringList{"0|"});

    dues::SollRun run;
    run.buchjahr = 2024;
    run.solldat = engine::Date::of(2024, 3, 1);
    // The booking date is copied from the due date, so solldat must be set first.
    run.buchdat = run.solldat;
    dues::SollBuffer buffer;
    // Only the preparation is run; its postings are read from the buffer.
    ASSERT_TRUE(dues::prepare(db(), run, 1, buffer).ok());
    const auto& charged = buffer.postings();
    // Looks for at least one posting with the new mid, so the charges of other members do not
    // affect the result.
    EXPECT_TRUE(std::any_of(charged.begin(), charged.end(), [&](const auto& p) { return p.mid == mid; }));
}

} // namespace
} // namespace mtest
