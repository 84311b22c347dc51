#include "reference/registration.h"

#include "app/app.h"
#include "app/procedures.h"
#include "reference/frm_adr.h"
#include "reference/frm_adr_ve.h"
#include "reference/frm_status.h"
#include "reference/frm_tbl_ve.h"
#include "reference/frm_tblbox.h"
#include "reference/frm_vevorstand.h"
#include "reference/frmtblview.h"
#include "reference/menu_tbl_print.h"
#include "reference/ref_edit_form.h"
#include "reference/ref_list_form.h"
#include "ui/FormRegistry.h"

#include <QTimer>

namespace reference {

namespace {

QString clubArg(const QVariantList& args) {
    return args.isEmpty() ? QString() : args.front().toString().trimmed();
}

// The club form set, its board and its address book.
void registerClubForms() {
    auto& registry = ui::FormRegistry::instance();
    // The set shows its edit form itself; the registry places and shows its list form.
    registry.registerForm(QStringLiteral("frm_tbl_ve"), [](const QVariantList&) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        FrmTblVe* set = FrmTblVe::open(app::oApp().datasession());
        return set ? set->frm_list : nullptr;
    });
    registry.registerForm(QStringLiteral("frm_vevorstand"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        return new FrmVevorstand(app::oApp().datasession(), clubArg(args),
                                 engine::Date::fromQDate(QDate::currentDate()));
    });
    registry.registerForm(QStringLiteral("frm_adr_ve"), [](const QVariantList& args) -> QWidget* {
        if (!app::hasOApp())
            return nullptr;
        return FrmAdrVe::open(app::oApp().db(), clubArg(args));
    });
}

} // namespace

void registerReferenceForms() {
    auto& registry = ui::FormRegistry::instance();
    // The argument, when given, names the list form to open in the box; an open box then opens it
    // itself.
    registry.registerForm(QStringLiteral("frm_tblbox"), [](const QVariantList& args) -> QWidget* {
        const QString entry = args.isEmpty() ? QString() : args[0].toString();
        auto* open =
            qobject_cast<FrmTblbox*>(ui::FormRegistry::instance().find(QStringLiteral("frm_tblbox")));
        if (open && !entry.isEmpty()) {
            (void)open->openEntry(entry);
            return nullptr;
        }
        auto* box = new FrmTblbox;
        if (!entry.isEmpty())
            QTimer::singleShot(0, box, [box, entry] { (void)box->openEntry(entry); });
        return box;
    });
    // The table explorer (argument: the tree, "ALLE" by default) and its detail forms; a second
    // opening brings the open explorer to the front.
    registry.registerForm(QStringLiteral("frmtblview"), [](const QVariantList& args) -> QWidget* {
        if (QWidget* open = ui::FormRegistry::instance().find(QStringLiteral("frmtblview"))) {
            open->activateWindow();
            return nullptr;
        }
        return new FrmTblview(args.isEmpty() ? QStringLiteral("ALLE") : args[0].toString());
    });
    registry.registerForm(QStringLiteral("frm_status"), &FrmStatus::open);
    registry.registerForm(QStringLiteral("frm_adr"), &FrmAdr::open);
    app::Procedures::registerProcedure(QStringLiteral("menu_tbl_print"), [](const QVariantList& args) {
        return QVariant(menu_tbl_print(args.isEmpty() ? 0 : args[0].toInt()));
    });
    for (const RefTableDef* def : allTables()) {
        // The list form's argument is the calling form (the box); without one it works alone.
        registry.registerForm(def->listForm, [def](const QVariantList& args) -> QWidget* {
            QWidget* caller = args.isEmpty() ? nullptr : qobject_cast<QWidget*>(args[0].value<QObject*>());
            return RefListForm::create(*def, caller);
        });
        // The edit form's arguments: the key value of the list form's current row and the list form.
        registry.registerForm(def->editForm, [def](const QVariantList& args) -> QWidget* {
            return RefEditForm::create(*def, args);
        });
    }
    registerClubForms();
}

} // namespace reference
