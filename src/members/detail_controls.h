// What the member detail forms build their bodies from: captioned text boxes, check boxes and
// drop-down lists (a list of texts, optionally with the stored code in a second column), and the
// lists they offer (the member's clubs as club lines).
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/Filter.h"

#include <QString>
#include <QVariant>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace members {

// One entry of a drop-down list: the text shown, the code beside it (empty: no code column)
// and the value stored.
struct ListEntry {
    QString text;
    QString code;
    QVariant stored;
};
using ListEntries = std::vector<ListEntry>;

// The rows of a form body, each with its caption.
class DetailBody {
public:
    explicit DetailBody(QWidget* body);

    QLineEdit* text(const QString& caption, const QString& name, bool readOnly = false);
    QCheckBox* check(const QString& caption, const QString& name);
    QComboBox* list(const QString& caption, const QString& name);
    QFormLayout* layout() const { return layout_; }

private:
    QWidget* body_;
    QFormLayout* layout_;
};

// Fills a drop-down list (its entries' data are the stored values); entries with a code show it
// in a second column of the open list.
void fillList(QComboBox* box, const ListEntries& entries);

// The clubs of `lvve` that occur in the member's memberships, as club lines, storing `venr`.
ListEntries memberClubs(engine::Database& db, const QString& mkqnr);

// The member's row with the current row's value of `keyField` (the restriction that shows the
// current row of a member detail form); the member alone off a row.
engine::Filter memberAnd(const engine::Cursor* c, const QString& mkqnr, const QString& keyField);

// The rows of a query (empty on failure).
std::vector<engine::Row> queryRows(engine::Database& db, const QString& sql,
                                   const std::vector<engine::Value>& params = {});

} // namespace members
