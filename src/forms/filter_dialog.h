// The filter dialog `_filterdialog` ("Filterbedingung"): the user builds a record filter for the
// calling form's current table from conditions (table, field, comparison, value) joined by UND
// and ODER, and applies it or removes a filter that is set.
//
// The result is a structured engine::Filter: each condition compares a known field of the
// caller's current table with a bound value; a condition on another offered table is decided
// against that table's current row when the filter is applied. The display text of the filter is
// the expression the condition list shows. Nothing the user types becomes part of the SQL.
#pragma once

#include "engine/Filter.h"
#include "engine/Value.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace engine {
class Cursor;
class DataSession;
} // namespace engine

namespace forms {

class cbo;
class txt;

class _filterdialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kAnd = QStringLiteral("* UND *");
    static inline const QString kOr = QStringLiteral("* ODER *");

    // `callobject`: the calling form (an edit or list form). A caller with an invokable
    // SetFilter(engine::Filter) receives the finished filter instead of its table.
    explicit _filterdialog(QObject* callobject, QWidget* parent = nullptr);

    struct FieldInfo {
        QString name;
        QChar type; // C, M, N, I, Y, D, T, L
    };

    QPointer<QObject> ocallobject;
    std::vector<FieldInfo> cFelder;
    QChar cFieldtyp;
    QString coperator;

    cbo* lstTabelle;
    cbo* lstFields;
    cbo* lstOP;
    txt* FilterValue;
    QLineEdit* eFilterValueInfo;
    QListWidget* lstFilter;
    QPushButton* cmdAdd;
    QPushButton* cmdAddAnd;
    QPushButton* cmdAddOR;
    QPushButton* cmdDelete;
    QPushButton* cmdReset;
    QPushButton* Command1;
    QPushButton* Cmd_exit1;

    // Fills the field list from the table `alias` of the caller's session.
    void _addfielditems(const QString& alias);
    QChar _getfieldtyp() const;
    // Checks the comparison for the chosen field's type and the typed value; fixes coperator.
    bool _checkfiltervalue();
    bool _addfilteritem();
    bool _additem_and_or(const QString& item);
    void _removeitem();
    // The expression of the list; nullopt (after telling the user) when the list does not
    // alternate condition and connector.
    std::optional<engine::Filter> _getfilterstring();
    // Builds and applies the filter, then closes (stays open when the list is refused).
    bool apply();
    // Removes the filter of the caller's current table and closes.
    void reset();

private:
    enum class Group { Text, Number, Date, Logical };
    struct Condition {
        QString alias;
        QString field;
        Group group = Group::Text;
        QString op; // ==, =, >, >=, <, <=, <>, LIKE
        engine::Value value;
        QString text; // the condition as the list shows it
    };
    struct Item {
        bool connector = false;
        bool isAnd = false;
        Condition cond;
    };

    static Group groupOf(QChar type);
    void fieldChosen();
    bool operatorAllowed(const QString& op, bool tell);
    void operatorChosen();
    bool lastIsConnector() const;
    engine::Cursor* current() const;
    engine::DataSession* session() const { return session_; }
    // The condition as a filter of the current table (a condition on another table is true or
    // false by that table's current row).
    engine::Filter filterOf(const Condition& c, engine::Cursor& current) const;
    // A text comparison other than "wie", on the text without leading and trailing blanks.
    void insertItem(int row, const Item& item);

    engine::DataSession* session_ = nullptr;
    std::vector<Item> items_; // parallel to lstFilter's rows
    int lastOp_ = -1;         // the comparison taken last (a refused one is turned back)
};

} // namespace forms
