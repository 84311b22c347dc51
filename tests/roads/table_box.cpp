/*
 * Clicks one new row through the list form and its edit form, with `ownBar` picking the button
 * names and the save question that go together. A failed ASSERT leaves only this helper, so a
 * caller that must not go on has to check for failure itself.
 */
#include "roads/table_box.h"

#include <QComboBox>

namespace road {

void enter(Road& road, QWidget* box, const NewRow& row) {
    SCOPED_TRACE(row.list);
    if (row.entry)
        road.click(box, QString::fromLatin1(row.entry));
    QWidget* list = road.form(QString::fromLatin1(row.list));
    ASSERT_NE(list, nullptr);
    road.click(list, QStringLiteral("cmdEdit"));
    QWidget* edit = road.form(QString::fromLatin1(row.edit));
    ASSERT_NE(edit, nullptr);
    road.click(edit, row.ownBar ? QStringLiteral("cmdNew") : QStringLiteral("Command4"));
    for (const Typed& t : row.typed)
        road.type(edit, QStringLiteral("txt_") + QString::fromUtf8(t.field), QString::fromUtf8(t.text));
    for (const Chosen& c : row.chosen) {
        auto* combo = road.child<QComboBox>(edit, QStringLiteral("txt_") + QString::fromUtf8(c.field));
        ASSERT_NE(combo, nullptr);
        const int at = combo->findData(QString::fromUtf8(c.data));
        // The entry is looked up by its data, not its shown text; -1 for a missing one stops here
        // instead of clearing the box.
        ASSERT_GE(at, 0) << c.field << " " << c.data;
        combo->setCurrentIndex(at);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit combo->activated(at);
    }
    // The answer must be waiting before the click, since the question comes up during it.
    if (row.ownBar)
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                                   ui::Answer::Yes);
    else
        road.dialogs.expectMessage(QStringLiteral("Änderung speichern?."), QStringLiteral("Datensatz"),
                                   ui::Answer::Ok);
    road.click(edit, row.ownBar ? QStringLiteral("cmdSave") : QStringLiteral("Command3"));
    road.dialogs.verifyAllConsumed();
    road.click(edit, row.ownBar ? QStringLiteral("cmdClose") : QStringLiteral("Command5"));
}

} // namespace road
