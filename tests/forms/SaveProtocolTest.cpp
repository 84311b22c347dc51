// The save check of every edit base, driven through the add button (each base checks before it
// appends): Yes, No, Cancel, a failed commit and a duplicate key, with one and with two aliases.
#include "FormsFixture.h"
#include "forms/form_edit.h"
#include "forms/mv_edit_detail.h"
#include "forms/mv_edit_form.h"
#include "forms/qxformtable.h"

#include <functional>
#include <memory>

namespace {

using ui::Answer;

// Selects the form class that makeForm builds, so one test body runs against four save checks.
enum class Base { EditDetail, EditForm, FormEdit, FormTable };
// Ort types "Neustadt" into ort, Error types "FEHLER" into the same field and expects the commit
// to fail, and Duplicate types "1002", a key another row holds, into mkqnr.
enum class Change { Ort, Error, Duplicate };
// What became of an alias's change: written, thrown away, or still buffered.
enum class End { Saved, Reverted, Kept };

// One expected message box and the answer given to it; plain notices leave the answer at Ok.
struct Msg {
    const char* text;
    const char* caption;
    Answer answer = Answer::Ok;
};

// One run of AddChecksFirst: what is edited on which form, the dialogs this must raise and where
// each alias's change must end up.
struct Case {
    const char* name;
    Base base;
    bool twoAliases;
    Change change;
    std::vector<Msg> dialogs;
    bool appended; // the add went on
    End mitgl;
    End fkt; // two aliases only
};

const Msg kAskYes{"Änderung speichern?", "Speichern", Answer::Yes};
const Msg kAskNo{"Änderung speichern?", "Speichern", Answer::No};
const Msg kAskCancel{"Änderung speichern?", "Speichern", Answer::Cancel};
const Msg kNotSaved{"Änderungen konnten nicht gespeichert werden.", "Speichern"};
const Msg kDup{"Index bereits vorhanden.", "Doppelter Index"};
const Msg kDupShown{"Vorhandener Datensatz wird angezeigt.", "Doppelter Index"};

using B = Base;
using C = Change;
using E = End;

// The name of a row becomes its gtest parameter name, so it must be unique and hold only letters,
// digits and underscores. In one-alias rows the last value is a filler that is not read. With two
// aliases a No ends differently per base: detail2_no and form2_no ask once and leave fkt buffered,
// while edit2_no reverts both.
const Case kCases[] = {
    // mv_edit_detail: one question per alias; a failure keeps the input and stops the caller; a
    // duplicate key shows the row that holds the key.
    {"detail_yes", B::EditDetail, false, C::Ort, {kAskYes}, true, E::Saved, E::Kept},
    {"detail_no", B::EditDetail, false, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"detail_cancel", B::EditDetail, false, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"detail_error", B::EditDetail, false, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"detail_dup",
     B::EditDetail,
     false,
     C::Duplicate,
     {kAskYes, kDup, kDupShown},
     false,
     E::Reverted,
     E::Kept},
    {"detail2_yes", B::EditDetail, true, C::Ort, {kAskYes, kAskYes}, true, E::Saved, E::Saved},
    {"detail2_no", B::EditDetail, true, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"detail2_cancel", B::EditDetail, true, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"detail2_error", B::EditDetail, true, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"detail2_dup",
     B::EditDetail,
     true,
     C::Duplicate,
     {kAskYes, kDup, kDupShown},
     false,
     E::Reverted,
     E::Kept},
    // mv_edit_form: one question per alias; any failed commit is reported, keeps the input and
    // stops the caller.
    {"form_yes", B::EditForm, false, C::Ort, {kAskYes}, true, E::Saved, E::Kept},
    {"form_no", B::EditForm, false, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"form_cancel", B::EditForm, false, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"form_error", B::EditForm, false, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"form_dup", B::EditForm, false, C::Duplicate, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"form2_yes", B::EditForm, true, C::Ort, {kAskYes, kAskYes}, true, E::Saved, E::Saved},
    {"form2_no", B::EditForm, true, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"form2_cancel", B::EditForm, true, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"form2_error", B::EditForm, true, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"form2_dup", B::EditForm, true, C::Duplicate, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    // form_edit: one question for all aliases; a failed commit is reported and keeps the input.
    {"edit_yes", B::FormEdit, false, C::Ort, {kAskYes}, true, E::Saved, E::Kept},
    {"edit_no", B::FormEdit, false, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"edit_cancel", B::FormEdit, false, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"edit_error", B::FormEdit, false, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"edit_dup", B::FormEdit, false, C::Duplicate, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"edit2_yes", B::FormEdit, true, C::Ort, {kAskYes}, true, E::Saved, E::Saved},
    {"edit2_no", B::FormEdit, true, C::Ort, {kAskNo}, true, E::Reverted, E::Reverted},
    {"edit2_cancel", B::FormEdit, true, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"edit2_error", B::FormEdit, true, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"edit2_dup", B::FormEdit, true, C::Duplicate, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    // qxformtable: only the selected alias's current row; the other alias is never looked at.
    {"table_yes", B::FormTable, false, C::Ort, {kAskYes}, true, E::Saved, E::Kept},
    {"table_no", B::FormTable, false, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"table_cancel", B::FormTable, false, C::Ort, {kAskCancel}, false, E::Kept, E::Kept},
    {"table_error", B::FormTable, false, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"table_dup", B::FormTable, false, C::Duplicate, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
    {"table2_yes", B::FormTable, true, C::Ort, {kAskYes}, true, E::Saved, E::Kept},
    {"table2_no", B::FormTable, true, C::Ort, {kAskNo}, true, E::Reverted, E::Kept},
    {"table2_error", B::FormTable, true, C::Error, {kAskYes, kNotSaved}, false, E::Kept, E::Kept},
};

class SaveProtocol : public FormsDb, public ::testing::WithParamInterface<Case> {
protected:
    // Creates the form, opens its tables and only then runs Init, so the caller owns a form whose
    // cursors are ready for typing.
    std::unique_ptr<forms::EditBase> makeForm(Base base) {
        std::unique_ptr<forms::EditBase> f;
        switch (base) {
        case Base::EditDetail:
            f = std::make_unique<forms::mv_edit_detail>(db);
            break;
        case Base::EditForm:
            f = std::make_unique<forms::mv_edit_form>(db);
            break;
        case Base::FormEdit:
            f = std::make_unique<forms::form_edit>(db);
            break;
        case Base::FormTable:
            f = std::make_unique<forms::qxformtable>(db);
            break;
        }
        openTables(*f);
        // A cast gives null for a form of another type, so an Init call is made only where its
        // type fits.
        if (auto* d = dynamic_cast<forms::mv_edit_detail*>(f.get()))
            d->Init();
        if (auto* n = dynamic_cast<forms::NavFormBase*>(f.get()))
            n->Init();
        if (auto* m = dynamic_cast<forms::mv_edit_form*>(f.get()))
            m->Init();
        return f;
    }
};

// The add button serves as a probe. If the check lets it through, mitgl stands on a new row; if
// the check stops it, mitgl stays on a stored one. After that Adam's row is compared in the store
// and in the buffer, which tells saved, reverted and kept apart.
TEST_P(SaveProtocol, AddChecksFirst) {
    const Case& k = GetParam();
    auto form = makeForm(k.base);
    // The detail and form cases rely on mitgl being first: a Cancel or failed commit there ends
    // the check before fkt gets its question.
    form->_acheckAlias = k.twoAliases ? QStringList{"mitgl", "fkt"} : QStringList{"mitgl"};
    engine::Cursor* mitgl = form->cursor("mitgl");
    engine::Cursor* fkt = form->cursor("fkt");
    // Taken before the click, because a successful add and the duplicate handling of
    // mv_edit_detail both move the cursor off this row.
    const int64_t adam = mitgl->recNo();

    const QString field = k.change == Change::Duplicate ? "mkqnr" : "ort";
    const QString typed = k.change == Change::Duplicate ? "1002"
                          : k.change == Change::Error   ? "FEHLER"
                                                        : "Neustadt";
    // The value before typing, the same in store and buffer: Adam's key is 1001 and his ort is
    // empty.
    const QString before = k.change == Change::Duplicate ? "1001" : "";
    type(*form, "txt_" + field, typed);
    // Buffers a change under fkt as well, whose stored bez is "Vorsitz", so its fate can be told
    // apart from that of mitgl.
    if (k.twoAliases)
        type(*form, "txt_bez", "Kassierer");
    // The answers must be queued before the click, since the dialogs come up while the click is
    // being handled.
    for (const Msg& m : k.dialogs)
        dialogs.expectMessage(QString::fromUtf8(m.text), QString::fromUtf8(m.caption), m.answer);

    click(*form, "cmdAddNew");
    dialogs.verifyAllConsumed();

    // A row that was appended but not yet stored has a negative record number, so the sign shows
    // whether the add took place.
    EXPECT_EQ(mitgl->recNo() < 0, k.appended) << "the add went on";
    // What row Adam holds in the store and in the buffer.
    const QString inStore =
        stored("SELECT " + field + " FROM area.mitgl WHERE mid = " + QString::number(adam));
    // Adam is searched by record number, as the cursor may now stand on the new row or on the one
    // with key 1002.
    int adamPos = -1;
    for (int p = 0; p < mitgl->size(); ++p)
        if (mitgl->recNoAt(p) == adam)
            adamPos = p;
    // Without a match the position is still -1 and must not reach valueAt.
    ASSERT_GE(adamPos, 0);
    const QString inBuffer = mitgl->valueAt(adamPos, mitgl->fieldIndex(field)).toText();
    // For an ort change, Yes leaves "Neustadt" on both sides and No leaves both empty; after
    // Cancel the store is empty while the buffer still holds "Neustadt".
    switch (k.mitgl) {
    case End::Saved:
        EXPECT_EQ(inStore, typed);
        EXPECT_EQ(inBuffer, typed);
        break;
    case End::Reverted:
        EXPECT_EQ(inStore, before);
        EXPECT_EQ(inBuffer, before);
        break;
    case End::Kept:
        EXPECT_EQ(inStore, before);
        EXPECT_EQ(inBuffer, typed);
        break;
    }
    // Kept takes the second choice in both comparisons below: the store still says "Vorsitz" and
    // the buffer "Kassierer".
    if (k.twoAliases) {
        const QString bezStore = stored("SELECT bez FROM area.fkt WHERE fkt = 1");
        const QString bezBuffer = fkt->value("bez").toText();
        EXPECT_EQ(bezStore, k.fkt == End::Saved ? "Kassierer" : "Vorsitz");
        EXPECT_EQ(bezBuffer, k.fkt == End::Reverted ? "Vorsitz" : "Kassierer");
    }
    // Only mv_edit_detail moves to the row that owns the key; the other bases report kNotSaved and
    // keep "1002" in Adam's buffer.
    if (k.change == Change::Duplicate && k.base == Base::EditDetail) {
        EXPECT_EQ(mitgl->value("mkqnr").toText(), "1002") << "the row holding the key is shown";
    }
}

// The generator puts the row's name into the test name, as in
// Bases/SaveProtocol.AddChecksFirst/detail_yes.
INSTANTIATE_TEST_SUITE_P(Bases, SaveProtocol, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
