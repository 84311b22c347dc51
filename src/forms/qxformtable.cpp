#include "forms/qxformtable.h"

#include "forms/checkdata.h"
#include "forms/nav.h"
#include "ui/CursorModel.h"

#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace forms {

qxformtable::qxformtable(engine::Database& db, QWidget* parent) : NavFormBase(db, parent) {
    Pageframe1 = new QTabWidget(this);
    Pageframe1->setObjectName(QStringLiteral("Pageframe1"));
    Page1 = new QWidget;
    Page1->setObjectName(QStringLiteral("Page1"));
    Page2 = new QWidget;
    Page2->setObjectName(QStringLiteral("Page2"));
    Pageframe1->addTab(Page1, QStringLiteral("Detail"));
    Pageframe1->addTab(Page2, QStringLiteral("Übersicht"));
    Grid1 = new QTableView(Page2);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    (new QVBoxLayout(Page2))->addWidget(Grid1);
    Pageframe1->setCurrentIndex(1);
    body_->hide();
    layout_->addWidget(Pageframe1, 1);

    for (const char* name : {"cmdSave", "cmdUndo"}) {
        const QString n = QLatin1String(name);
        Nav1->setClick(n, [this, n] {
            Pageframe1->setTabEnabled(1, true);
            return Nav1->runDefault(n);
        });
    }
    Nav1->setClick(QStringLiteral("cmdAddNew"), [this] {
        if (!checkdata())
            return false;
        Pageframe1->setCurrentIndex(0);
        Pageframe1->setTabEnabled(1, false);
        return Nav1->runDefault(QStringLiteral("cmdAddNew"));
    });
    Nav1->setClick(QStringLiteral("cmdPrint"),
                   [this] { return dataok() && Nav1->runDefault(QStringLiteral("cmdPrint")); });
}

qxformtable::~qxformtable() {
    Grid1->setModel(nullptr);
}

void qxformtable::setGridAlias(const QString& alias) {
    Grid1->setModel(nullptr);
    model_.reset();
    if (engine::Cursor* c = cursor(alias)) {
        model_ = std::make_unique<ui::CursorModel>(*c);
        Grid1->setModel(model_.get());
    }
}

bool qxformtable::checkdata() {
    writeBindings();
    return checkCurrentRow(session()).proceed;
}

} // namespace forms
