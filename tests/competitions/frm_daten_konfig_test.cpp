// The entry form carries the configuration import's object, made with it in the open area and
// called by nothing: KONFIG stays as it is.
#include "competitions/frm_daten.h"
#include "competitions/wk_fixture.h"

#include <QDir>

namespace ctest {
namespace {

class FrmDatenKonfig : public WkTest {};

TEST_F(FrmDatenKonfig, TheFormCarriesAnUnchosenConfigurationObject) {
    sql("INSERT INTO area.konfig (zedkl, zedz) VALUES ('11030', '110')");
    ASSERT_NE(openFromMenu(), nullptr);
    competitions::frm_daten* form = daten();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->clKonfig, nullptr);
    EXPECT_EQ(form->clKonfig->_konfig_wahl, QStringLiteral("X"));
    EXPECT_TRUE(form->clKonfig->_path_konfig_mdb.isEmpty());
    EXPECT_EQ(form->clKonfig->_path_konfig_dbf,
              QDir(QFileInfo(app().aktdb).absolutePath()).filePath(QStringLiteral("Konfig.dbf")));
    EXPECT_EQ(rows("SELECT zedkl, zedz FROM area.konfig"), QStringList{"11030|110"});
}

} // namespace
} // namespace ctest
