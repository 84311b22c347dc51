/*
 * Settles unsaved changes in a form's buffered cursors and sets its record buttons.
 * daten_geaendert puts one question for the whole list `_acheckAlias`; pruefung_ok walks the same
 * list but lets geaendert ask per table. speichern and verwerfen ask for OK first, without looking
 * whether anything changed. Before a commit the form's mayCommit is asked; a refused or failed
 * write does not end the loop, so later aliases are still written while the result turns false.
 * check_record works apart from this, on the session's selected cursor.
 */
#include "forms/daten_pos_check.h"

#include "app/constants.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QMetaObject>

#include <algorithm>

namespace forms {

namespace {

const QString kSpeichern = QStringLiteral("Speichern");
const QString kPruefung = QStringLiteral("Datensatzprüfung");
const QString kDatensatz = QStringLiteral("Datensatz");
const QString kDataChanged = QStringLiteral("CLS_DATACHANGED");

void inform(const QString& text, const QString& caption) {
    ui::messageBox(text, caption, ui::Icon::Information, ui::Buttons::Ok);
}

bool buffered(const engine::Cursor* c) {
    return c && c->buffering() != engine::Buffering::None;
}

// Whether a visible row stands before / after the position in the cursor's list (rows marked
// deleted are passed over, as the moves pass them over).
bool visibleBefore(const engine::Cursor& c, int pos) {
    // A position past the end is cut to the list size: with 5 rows and pos 7 the scan starts at 4,
    // the last row. With pos 0 it starts at -1, so the loop does not run and the answer is false.
    for (int p = std::min(pos, c.size()) - 1; p >= 0; --p)
        if (!c.isDeletedAt(p))
            return true;
    return false;
}

bool visibleAfter(const engine::Cursor& c, int pos) {
    // A negative position is raised to -1, so the scan starts at 0. From the last of 5 rows (pos
    // 4) it starts at 5 and ends at once with false.
    for (int p = std::max(pos, -1) + 1; p < c.size(); ++p)
        if (!c.isDeletedAt(p))
            return true;
    return false;
}

QAbstractButton* findButton(QWidget* in, const char* name) {
    if (!in)
        return nullptr;
    // Searches at any depth below `in`. findChild would compare the name with case, while this
    // loop takes cmdtop for cmdTop; the first match wins.
    for (QAbstractButton* b : in->findChildren<QAbstractButton*>())
        if (b->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

} // namespace

void refreshForm(QWidget* form) {
    if (!form)
        return;
    const QMetaObject* meta = form->metaObject();
    // The lookup needs the exact signature and finds slots and Q_INVOKABLE methods; a plain C++
    // refresh() is not seen and leads to the repaint. The direct call has finished when
    // refreshForm returns.
    if (meta->indexOfMethod("refresh()") >= 0)
        QMetaObject::invokeMethod(form, "refresh", Qt::DirectConnection);
    else
        form->update();
}

engine::Cursor* DatenPosCheck::cursor(const QString& alias) const {
    const QString name = alias.trimmed();
    return name.isEmpty() ? nullptr : form_.dataSession().cursor(name);
}

bool DatenPosCheck::daten_geaendert() {
    // Only the current row of each alias decides; the form's own flag counts as a change.
    bool changed = form_._changed;
    // Stops at the first alias whose current row has changed, and is not entered at all when the
    // form's flag is already set.
    for (int i = 0; !changed && i < form_._acheckAlias.size(); ++i) {
        const engine::Cursor* c = cursor(form_._acheckAlias.at(i));
        changed = c && c->rowChanged();
    }
    if (!changed)
        return true;
    form_._changed = false;

    const ui::Answer answer = ui::messageBox(QStringLiteral("Änderung speichern?"), kSpeichern,
                                             ui::Icon::Question, ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::No) {
        // The check looked at current rows, but the revert covers all rows, so buffered changes in
        // other rows go too.
        for (const QString& alias : form_._acheckAlias)
            if (engine::Cursor* c = cursor(alias))
                c->revert(engine::CommitScope::AllRows);
        return false;
    }
    if (answer != ui::Answer::Yes)
        return false;

    bool written = true;
    for (const QString& alias : form_._acheckAlias) {
        engine::Cursor* c = cursor(alias);
        if (!c)
            continue;
        if (c->buffering() == engine::Buffering::None) {
            inform(QStringLiteral("Tabelle ") + alias +
                       QStringLiteral(" ist nicht gepuffert, speichern nicht möglich."),
                   kSpeichern);
            continue;
        }
        if (!form_.mayCommit(*c)) {
            written = false;
            continue;
        }
        // Row buffering holds changes of the current row only; table buffering of any row.
        const auto scope = c->buffering() == engine::Buffering::Row ? engine::CommitScope::CurrentRow
                                                                    : engine::CommitScope::AllRows;
        if (!c->commit(scope, true).ok()) {
            // The changes stay in the buffer so that the user can correct them.
            inform(QStringLiteral("Änderung an Tabelle ") + alias +
                       QStringLiteral(" konnte nicht gespeichert werden."),
                   kSpeichern);
            written = false;
        }
    }
    return written;
}

// Missing and unbuffered tables end in an error before any question. The current row decides
// whether to ask; the answer then covers the whole buffer, as Yes commits and No reverts all rows.
int DatenPosCheck::geaendert(const QString& alias) {
    engine::Cursor* c = cursor(alias);
    if (!c) {
        inform(QStringLiteral("Name der zu prüfenden Tabelle fehlt."), kDataChanged);
        return app::CHECKDATA_ERROR;
    }
    if (c->buffering() == engine::Buffering::None) {
        inform(QStringLiteral("BufferMode für Tabelle ") + alias + QStringLiteral(" nicht gesetzt."),
               kDataChanged);
        return app::CHECKDATA_ERROR;
    }
    if (!c->rowChanged())
        return app::CHECKDATA_NOT_MODIFIED;

    const ui::Answer answer = ui::messageBox(QStringLiteral("Änderung speichern?"), kPruefung,
                                             ui::Icon::Question, ui::Buttons::YesNoCancel);
    switch (answer) {
    case ui::Answer::No:
        c->revert(engine::CommitScope::AllRows);
        return app::CHECKDATA_NOT_SAVED;
    case ui::Answer::Yes:
        if (!form_.mayCommit(*c))
            return app::CHECKDATA_ERROR;
        if (!c->commit(engine::CommitScope::AllRows, true).ok()) {
            inform(QStringLiteral("Änderung konnte nicht gespeichert werden."), kPruefung);
            return app::CHECKDATA_ERROR;
        }
        return app::CHECKDATA_SAVED;
    default:
        return app::CHECKDATA_ABORT;
    }
}

bool DatenPosCheck::pruefung_ok() {
    bool answer = true;
    bool anyBuffered = false;
    // Stays set once an alias has failed: with the results ERROR, SAVED, NOT_MODIFIED `answer`
    // ends true, but `failed` still makes the return value false.
    bool failed = false;
    for (const QString& alias : form_._acheckAlias) {
        // Skipping these keeps geaendert from reporting a missing or unbuffered table, so an error
        // result below comes from a refused or failed write.
        if (!buffered(cursor(alias)))
            continue;
        anyBuffered = true;
        const int result = geaendert(alias);
        if (result == app::CHECKDATA_ABORT) {
            answer = false;
            continue;
        }
        // A failed write keeps the form open with its changes.
        failed = failed || result == app::CHECKDATA_ERROR;
        refresh_mainform(form_._oformmain);
        answer = true;
    }
    if (!anyBuffered) {
        refresh_mainform(form_._oformmain);
        return true;
    }
    return answer && !failed;
}

bool DatenPosCheck::speichern() {
    if (ui::messageBox(QStringLiteral("Änderung speichern?."), kDatensatz, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    bool written = true;
    for (const QString& alias : form_._acheckAlias) {
        engine::Cursor* c = cursor(alias);
        if (!buffered(c))
            continue;
        if (!form_.mayCommit(*c)) {
            written = false;
            continue;
        }
        if (!c->commit(engine::CommitScope::AllRows, true).ok()) {
            inform(QStringLiteral("Änderung konnte nicht gespeichert werden."), kPruefung);
            written = false;
        }
        refresh_mainform(form_._oformmain);
    }
    return written;
}

bool DatenPosCheck::verwerfen() {
    if (ui::messageBox(QStringLiteral("Änderung verwerfen?."), kDatensatz, ui::Icon::Question,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    for (const QString& alias : form_._acheckAlias)
        if (engine::Cursor* c = cursor(alias); buffered(c))
            c->revert(engine::CommitScope::AllRows);
    return true;
}

void DatenPosCheck::refresh_mainform(QObject* form) {
    // Null fails the cast too: an edit form whose `_oformmain` was not set, or whose list form has
    // been destroyed and so cleared the QPointer, gets this message.
    if (!qobject_cast<QWidget*>(form)) {
        ui::messageBox(QStringLiteral("Refresh nicht möglich."), QString(), ui::Icon::None, ui::Buttons::Ok);
        return;
    }
    // Every caller passes the holding form's `_oformmain`; that is the form redisplayed.
    refreshForm(form_._oformmain ? form_._oformmain.data() : qobject_cast<QWidget*>(form));
}

DatenPosCheck::NavButtons DatenPosCheck::navButtons(QWidget* form) {
    QWidget* bar = nullptr;
    if (form)
        for (QWidget* w : form->findChildren<QWidget*>())
            if (w->objectName().compare(QLatin1String("nav1"), Qt::CaseInsensitive) == 0) {
                bar = w;
                break;
            }
    // Buttons are searched inside nav1 if there is one, so equally named ones elsewhere do not
    // count; otherwise the whole form is searched. A null form gives four null buttons.
    QWidget* in = bar ? bar : form;
    return {findButton(in, "cmdTop"), findButton(in, "cmdPrev"), findButton(in, "cmdNext"),
            findButton(in, "cmdBot")};
}

bool DatenPosCheck::check_record() {
    const NavButtons nav = navButtons(form_.formWidget());
    auto enable = [](QAbstractButton* b, bool on) {
        if (b)
            b->setEnabled(on);
    };
    engine::Cursor* c = form_.dataSession().selected();
    if (!c || c->rowCount() == 0) {
        enable(nav.top, false);
        enable(nav.prev, false);
        enable(nav.bot, false);
        enable(nav.next, false);
        refreshForm(form_.formWidget());
        return true;
    }
    // Must come before position() is read, so that the buttons are set for the row the cursor ends
    // on.
    if (c->eof())
        (void)c->goBottom();
    // Read the neighbours from the row list: moving there and back would commit a row-buffered
    // row.
    const int pos = c->position();
    // With four rows of which only the one at position 0 is marked deleted, a cursor at 1 counts
    // as first: cmdTop and cmdPrev go off, cmdNext and cmdBot go on.
    const bool first = !visibleBefore(*c, pos);
    const bool last = !visibleAfter(*c, pos);
    enable(nav.top, !first);
    enable(nav.prev, !first);
    enable(nav.bot, !last);
    enable(nav.next, !last);
    return true;
}

} // namespace forms
