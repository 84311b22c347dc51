// The member editor opened as the program opens it, with helpers to reach the pages of the
// member's rows and the detail forms their buttons and the registry open.
#pragma once

#include "forms/modal_host.h"
#include "forms/mv_edit_detail.h"
#include "members/frm_edit_mitgl.h"
#include "members/members_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace mtest {

class MemberRowsTest : public MembersTest {
protected:
    void SetUp() override;

    // Opens the editor through "Daten" > "Mitglied" (the first member current).
    members::frm_edit_mitgl* openEditor();
    // Opens a form by its name as the program does; its window and the form in it.
    forms::ModalHost* openForm(const QString& name, const QVariantList& args);
    template <class T> T* formOf(forms::ModalHost* host) {
        return host ? qobject_cast<T*>(host->form()) : nullptr;
    }

public:
    // Clicks a button of a detail form's bar.
    static void bar(forms::mv_edit_detail* f, const char* button);
    // Types text into a box as the user does (written on leaving or before a save).
    static void type(QWidget* form, const char* box, const QString& text);
    // Chooses the entry with this text in a drop-down list as the user does.
    static void choose(QWidget* form, const char* list, const QString& text);
    // The texts of a grid's cells, row by row, columns joined by "|".
    static QStringList cells(QTableView* grid);
    // Lets deferred deletions and queued steps run.
    static void settle();
};

} // namespace mtest
