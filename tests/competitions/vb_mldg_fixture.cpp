/*
 * Drives the report form as a user would and gives tests access to what it leaves behind. Reports
 * are inserted with status 0, the form is opened through its menu entry, and a click on its button
 * creates the file, which is then read back from disk. The list of reports still at status 0 shows
 * what a run has changed.
 */
#include "competitions/vb_mldg_fixture.h"

#include "common/ProgramWiring.h"
#include "competitions/frm_vb_mldg.h"
#include "frame/menu_builder.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace ctest {

void VbMldgTest::SetUp() {
    AreaTest::SetUp();
    vtest::wireProgram();
    target = homeFile(QStringLiteral("Export/VM_1234.txt"));
}

int64_t VbMldgTest::addReport(int64_t mid, const QString& grund, int grund_kz, const QString& vermerk) {
    sql("INSERT INTO area.mldg (mid, status, grund, grund_kz, erstellt, vermerk) VALUES (?, 0, ?, ?, ?, ?)",
        {engine::Value(mid), grund, grund_kz, engine::Value(forms::today()), vermerk});
    // The highest number is taken as that of the report just inserted.
    return value("SELECT max(mldg) FROM area.mldg").toInt();
}

competitions::frm_vb_mldg* VbMldgTest::openFromMenu() {
    app().loadMenu(QStringLiteral("mv_menu"));
    QAction* entry = frame::menus::barOf(QStringLiteral("export"), 3);
    // EXPECT with an early return replaces ASSERT, which a function returning a value cannot use.
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return nullptr;
    EXPECT_EQ(entry->text(), QStringLiteral("&Verbandsmeldungen"));
    entry->trigger();
    QApplication::processEvents();
    // The result is null if the form is not registered or has another type.
    return qobject_cast<competitions::frm_vb_mldg*>(
        ui::FormRegistry::instance().find(QStringLiteral("frm_vb_mldg")));
}

void VbMldgTest::create(competitions::frm_vb_mldg* form, const QString& file) {
    form->findChild<QLineEdit*>(QStringLiteral("txt_meldedatei"))->setText(file);
    form->findChild<QPushButton*>(QStringLiteral("cmdCreateDatei"))->click();
}

VmDatei VbMldgTest::readFile(const QString& path) const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        VmDatei d;
        d.error = QStringLiteral("no file");
        return d;
    }
    return readVm(f.readAll());
}

QStringList VbMldgTest::openReports() {
    return rows("SELECT mldg FROM area.mldg WHERE status = 0 ORDER BY mldg");
}

} // namespace ctest
