// The area form's actions on whole areas: a fresh database, activation and deletion; and the
// registration of the area, login and users forms.
#include "app/app.h"
#include "app/constants.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/mv_update.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"
#include "frame/ben_table.h"
#include "frame/frm_ben.h"
#include "frame/frm_login.h"
#include "frame/frmopt.h"
#include "platform/PathLookup.h"
#include "platform/Shell.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace frame {

using engine::Value;

namespace {

const QString kLoeschen = QStringLiteral("Löschen");
const QString kWechseln = QStringLiteral("Bereich wechseln");

// The schema and table name go into the SQL text through arg(), because a bound parameter can
// stand only for a value, not for a table.
QString userTable() {
    return engine::qualified(engine::kMainSchema, QStringLiteral("user"));
}

// Moves every file of the folder (not its subfolders) into the recycle bin; says why when one stays.
bool trashFiles(const QString& folder) {
    // Hidden and system files are listed too, since one left behind would make the later rmdir()
    // fail, which removes only empty folders.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (const auto moved = platform::Shell::moveToTrash(file.absoluteFilePath()); !moved) {
            // The first file that can't be moved ends the run; files moved before it stay in the
            // recycle bin.
            ui::messageBox(moved.error, kLoeschen, ui::Icon::Information);
            return false;
        }
    return true;
}

// Removes the subfolders of `folder` as a tree, deepest first: lists them pass by pass until a pass
// adds nothing, sorts the list by full path in descending order (every folder before its parent),
// and for each moves its files into the recycle bin and removes it.
bool removeTree(const QString& folder) {
    // `folder` itself never enters the list, so its own files and the folder are left for the
    // caller to remove.
    QStringList folders;
    QStringList pass{folder};
    while (!pass.isEmpty()) {
        QStringList found;
        // A symbolic link to a folder is neither listed nor entered, which keeps the walk inside
        // this tree and out of the link's target.
        for (const QString& parent : pass)
            for (const QFileInfo& sub :
                 QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (!sub.isSymLink())
                    found << sub.absoluteFilePath();
        folders << found;
        pass = found;
    }
    // A path sorts below any longer path that starts with it, so in descending order "D:/data/a/b"
    // comes before "D:/data/a", and each folder has lost its subfolders when its turn comes.
    std::sort(folders.begin(), folders.end(), std::greater<QString>());
    for (const QString& sub : folders) {
        if (!trashFiles(sub))
            return false;
        if (!QDir().rmdir(sub))
            return false;
    }
    return true;
}

} // namespace

// The login check comes before make_db, so a refused login leaves the area's database as it is.
void FrmOpt::makeDb() {
    if (!onRow())
        return;
    const int bid = rowBid();
    if (!protectedActionAllowed(bid, cursor()->recNo()))
        return;
    (void)datastore::make_db(app_.db(), bid, current(QStringLiteral("o_datendir")).toText().trimmed());
}

// Only Cancelled stops here; after Unchanged, Saved or Discarded makeDb checks for itself that the
// cursor is on a row.
void FrmOpt::cmd_new_db_Click() {
    if (!cursor() || saveQuestion() == SaveAnswer::Cancelled)
        return;
    makeDb();
}

void FrmOpt::cmd_activate_Click() {
    if (!cursor() || saveQuestion() == SaveAnswer::Cancelled || !onRow())
        return;
    // Number and name are taken now because the refresh further down may move the cursor, while
    // goToBid and the closing message still need them.
    const int bid = rowBid();
    const QString name = current(QStringLiteral("o_bereich")).toText().trimmed();
    if (!protectedChangesAllowed())
        return;
    // The statements below work on the table directly and not on the form's buffer, so all
    // buffered rows are written first. If that fails, no mark has changed yet.
    if (engine::Status s = cursor()->commit(engine::CommitScope::AllRows, true); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich aktivieren"));
        return;
    }
    // The rows marked used before, so that a failed opening can put the mark back.
    auto before = app_.db().query(QStringLiteral("SELECT rowid FROM %1 WHERE o_used = 1").arg(userTable()));
    if (!before) {
        ui::showErrorBox(before.error(), QStringLiteral("frmopt.Bereich aktivieren"));
        return;
    }
    // Clears the mark everywhere, then sets it by rowid or by area number, in one transaction
    // whose commit is reached only when each statement succeeded. mark({}, 7) marks area 7 alone;
    // mark({12}, Value()) marks row 12 alone. A null number skips the second way.
    auto mark = [this](const std::vector<Value>& rowids, const Value& bidToMark) -> engine::Status {
        engine::Transaction tx(app_.db());
        if (engine::Status s =
                app_.db().exec(QStringLiteral("UPDATE %1 SET o_used = 0 WHERE o_used = 1").arg(userTable()));
            !s)
            return s;
        for (const Value& id : rowids)
            if (engine::Status s = app_.db().exec(
                    QStringLiteral("UPDATE %1 SET o_used = 1 WHERE rowid = ?").arg(userTable()), {id});
                !s)
                return s;
        if (!bidToMark.isNull())
            if (engine::Status s = app_.db().exec(
                    QStringLiteral("UPDATE %1 SET o_used = 1 WHERE o_bid = ?").arg(userTable()), {bidToMark});
                !s)
                return s;
        return tx.commit();
    };
    if (engine::Status s = mark({}, Value(bid)); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich aktivieren"));
        return;
    }

    // The call is given no area number, so the new mark has to be committed before it.
    const int code = app_.openbereich();

    // Puts back only the mark: if row 3 was marked and opening area 7 failed, area 7 loses the
    // mark and row 3 has it again. With no row marked before, none is marked afterwards.
    if (code != app::DB_OK) {
        std::vector<Value> previous;
        for (const engine::Row& r : *before)
            previous.push_back(r[0]);
        if (engine::Status s = mark(previous, Value()); !s)
            ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich aktivieren"));
    }
    // The area table as the opening left it (it may have taken another data folder).
    if (engine::Status s = cursor()->refresh(); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich aktivieren"));
    goToBid(bid);
    focusList();
    // Set after a failed opening too; the form shows it to others as the property `_close_user`.
    closeUser_ = true;

    if (code == app::DB_OK) {
        datastore::MvUpdate().m_bereinige_status();
        ui::messageBox(QStringLiteral("Bereich %1 eingebunden.").arg(name), kWechseln, ui::Icon::Information);
    } else {
        ui::messageBox(QStringLiteral("Bereich %1 nicht eingebunden.\n\nFehler: %2").arg(name).arg(code),
                       kWechseln, ui::Icon::Information);
    }
}

// Gives the text to show as the reason, or an empty string when no check objects. The comparisons
// use the normalised `path`, the messages the folder as it was passed in.
QString FrmOpt::deleteRefusal(const QString& folder, int bid, qint64 rowid) const {
    const QString shown = QDir::toNativeSeparators(folder);
    const QString path = platform::paths::comparablePath(folder);
    if (QDir(path).isRoot())
        return QStringLiteral("%1 ist ein Laufwerk.\nLöschen nicht möglich.").arg(shown);
    // The first path is tested for lying in the second: with the program in D:/Apps/MV, deleting
    // D:/Apps or D:/Apps/MV is refused here, D:/Apps/MV/Data is not.
    if (platform::paths::sameOrInside(platform::paths::comparablePath(app_.cprogdir), path))
        return QStringLiteral("%1 ist das Programmverzeichnis oder enthält es.\nLöschen nicht möglich.")
            .arg(shown);
    // The folder must hold the database of this very area, MV7.DBC for area 7, so a mistyped data
    // folder is not emptied.
    if (!platform::paths::findEntry(path, QStringLiteral("MV%1.DBC").arg(bid),
                                    platform::paths::EntryKind::File))
        return QStringLiteral("Im Verzeichnis\n%1\nliegt keine Datenbank MV%2.DBC.\nLöschen nicht möglich.")
            .arg(shown)
            .arg(bid);
    auto others = app_.db().query(
        QStringLiteral("SELECT o_bid, o_datendir, o_archverz FROM %1 WHERE rowid <> ? ORDER BY o_bid")
            .arg(userTable()),
        {rowid});
    // A failed query refuses as well, with its error text as the reason, because use by other
    // areas could not be ruled out.
    if (!others)
        return others.error().message;
    // Columns 1 and 2 are the other area's data and archive folders; either one equal to or below
    // `path` blocks the deletion. Empty entries are passed over.
    for (const engine::Row& r : *others)
        for (int column : {1, 2}) {
            const QString other = r[column].toText().trimmed();
            if (!other.isEmpty() &&
                platform::paths::sameOrInside(platform::paths::comparablePath(other), path))
                return QStringLiteral("%1 wird auch vom Bereich %2 verwendet.\nLöschen nicht möglich.")
                    .arg(shown)
                    .arg(r[0].toInt());
        }
    return {};
}

// Everything that can refuse runs before the first file moves, and the table rows go last, so a
// failure among the files leaves the area's row in the table.
bool FrmOpt::deleteArea() {
    engine::Cursor* c = cursor();
    const int bid = rowBid();
    if (isOpenArea(bid)) {
        ui::messageBox(QStringLiteral("Datenbank ist geöffnet.\nLöschen nicht möglich."), kLoeschen,
                       ui::Icon::Information);
        return false;
    }
    const qint64 rowid = c->recNo();
    if (rowid < 0) {
        // A new area that was never saved has nothing on disk.
        c->revert(engine::CommitScope::CurrentRow);
        return true;
    }
    if (!protectedActionAllowed(bid, rowid))
        return false;
    // The data folder as stored, not as edited in the buffer.
    auto stored =
        app_.db().queryValue(QStringLiteral("SELECT o_datendir FROM %1 WHERE rowid = ?").arg(userTable()),
                             {Value(int64_t(rowid))});
    if (!stored) {
        ui::showErrorBox(stored.error(), QStringLiteral("frmopt.Bereich löschen"));
        return false;
    }
    const QString datendir = QDir::fromNativeSeparators(stored->toText().trimmed());
    // An empty entry, or one for which no folder is found, skips the file part, and only the rows
    // are deleted.
    const auto folder = datendir.isEmpty() ? std::optional<QString>()
                                           : platform::paths::resolve(QString(), datendir,
                                                                      platform::paths::EntryKind::Folder);
    if (folder) {
        if (const QString refusal = deleteRefusal(*folder, bid, rowid); !refusal.isEmpty()) {
            ui::messageBox(refusal, kLoeschen, ui::Icon::Information);
            return false;
        }
        // No file goes anywhere when the area's files have no recycle bin to go to.
        if (QString why; platform::Shell::trashFolderFor(*folder, &why).isEmpty()) {
            ui::messageBox(why + QStringLiteral("\nLöschen nicht möglich."), kLoeschen,
                           ui::Icon::Information);
            return false;
        }
        // Subfolders go first, then the files directly in the folder, so that it is empty for the
        // rmdir() below.
        if (!removeTree(*folder) || !trashFiles(*folder))
            return false;
        if (QFileInfo(*folder).isDir() && !QDir().rmdir(*folder))
            return false;
    }
    // The row and the area's users go together.
    engine::Transaction tx(app_.db());
    // Each step runs only if the one before succeeded, and the transaction is committed last; the
    // first error stays in `s` for the error box.
    engine::Status s = c->deleteRow();
    if (s)
        s = c->commit(engine::CommitScope::CurrentRow, true);
    if (s)
        s = ben_rows::deleteArea(app_.db(), bid);
    if (s)
        s = tx.commit();
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("frmopt.Bereich löschen"));
        return false;
    }
    return true;
}

void FrmOpt::cmdDelete_Click() {
    if (!onRow())
        return;
    if (ui::messageBox(QStringLiteral("Gewählten Bereich löschen?"), kLoeschen, ui::Icon::Question,
                       ui::Buttons::OkCancel) == ui::Answer::Ok) {
        if (deleteArea()) {
            ui::messageBox(QStringLiteral("Löschen erfolgreich."), kLoeschen, ui::Icon::Information);
        } else {
            // Takes back a row deletion still pending in the buffer, together with unsaved edits
            // of all other rows.
            cursor()->revert(engine::CommitScope::AllRows);
            ui::messageBox(QStringLiteral("Löschen fehlgeschlagen."), kLoeschen, ui::Icon::Information);
        }
        if (!onRow())
            (void)cursor()->goTop();
    }
    // Reached after a cancelled question as well, so the entry state is reset and the row shown
    // again in each case.
    todo_ = 0;
    showRow();
    focusList();
}

// The caller gets the new form and has to own it; nullptr means there is no application object or
// the form's cursor did not open.
QWidget* make_frmopt(const QVariantList&) {
    if (!app::hasOApp())
        return nullptr;
    auto* form = new FrmOpt(app::oApp());
    if (!form->ok()) {
        delete form;
        return nullptr;
    }
    return form;
}

// The names are the keys by which menu actions open the forms, so they must match the targets in
// the menu definitions, such as "frmopt" and "frmBen".
void registerAreaForms() {
    auto& forms = ui::FormRegistry::instance();
    forms.registerForm(QStringLiteral("frmopt"), make_frmopt);
    forms.registerForm(QStringLiteral("frmLogin"), make_frmLogin);
    forms.registerForm(QStringLiteral("frmBen"), make_frmBen);
}

} // namespace frame
