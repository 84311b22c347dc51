#include "competitions/competitions_forms.h"

#include "app/app.h"
#include "competitions/frm_copy_mdax.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_export_ergebnisse.h"
#include "competitions/frm_mann.h"
#include "competitions/frm_print.h"
#include "competitions/frm_urk.h"
#include "competitions/frm_us.h"
#include "competitions/frm_vb_mldg.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/frm_wkj.h"
#include "competitions/konfig.h"
#include "competitions/mdb_export.h"
#include "ui/FormRegistry.h"

namespace competitions {

void registerCompetitionForms() {
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_vb_mldg"),
        [](const QVariantList&) -> QWidget* { return frm_vb_mldg::create(app::oApp()); });
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_us"), [](const QVariantList& args) -> QWidget* { return frm_us::create(args); });
    // The team and print forms of the entries form set, created by the set with itself as value.
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_mann"),
        [](const QVariantList& args) -> QWidget* { return frm_mann::create(args); });
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_print"),
        [](const QVariantList& args) -> QWidget* { return frm_print::create(args); });
    // The entries form set: the registry shows and tracks its form frm_Daten; the set itself is
    // tracked under its own name while it is open.
    ui::FormRegistry::instance().registerForm(QStringLiteral("frm_wk_ergmldg"),
                                              [](const QVariantList&) -> QWidget* {
                                                  frm_wk_ergmldg* set = frm_wk_ergmldg::open(app::oApp());
                                                  return set ? set->daten() : nullptr;
                                              });
    ui::FormRegistry::instance().registerForm(QStringLiteral("frm_wkj"), [](const QVariantList&) -> QWidget* {
        return frm_wkj::create(app::oApp());
    });
    registerKonfig();
    registerMdbExport();
    // The export forms of the entries form set, created by the set with itself as value.
    ui::FormRegistry::instance().registerForm(QStringLiteral("frm_copy_mdax"), frm_copy_mdax::create);
    ui::FormRegistry::instance().registerForm(QStringLiteral("frmExportErgebnisse"),
                                              frmExportErgebnisse::create);
    // The certificates, opened by the print form with its six values.
    ui::FormRegistry::instance().registerForm(
        QStringLiteral("frm_urk"),
        [](const QVariantList& args) -> QWidget* { return frm_urk::create(args); });
}

} // namespace competitions
