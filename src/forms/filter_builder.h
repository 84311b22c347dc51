// Page 2 of the list wizard: the filter builder. From a field of the chosen pool, a comparison and
// a value it adds conditions to the filter text and joins them with "AND" or "OR"; the text stays
// editable and is what the wizard saves and the list query reads.
//
// The label wizard carries a reduced builder (Variant::Label): no "nicht gleich", its own value
// lists, values of types other than text, date and money taken as typed, a filter text that is
// not edited by hand, "Löschen..." always clearing the whole filter and no "Anfügen...".
//
// The member export carries the same reduced builder (Variant::Export) with its own condition
// writer and value lists. Beside the text shown, every builder keeps the filter as its pieces
// (conditions and joiners, in the order added); they stand for the text as long as the text is not
// edited by hand, which only the list wizard allows.
#pragma once

#include "engine/Database.h"
#include "forms/filter_text.h"
#include "forms/pool_expressions.h"

#include <QWidget>

#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace forms {

class FilterBuilder : public QWidget {
    Q_OBJECT
public:
    // first-condition state, connector state (a connector is needed next), condition state
    enum class State { FirstCondition, Connector, Condition };

    enum class Variant { List, Label, Export };

    // `tables` gives the layouts of the area's tables for the value lists.
    FilterBuilder(engine::Database& db, TableLookup tables, QWidget* parent = nullptr,
                  Variant variant = Variant::List);

    // The fields of the chosen pool (`_atabellenfelder`), shown with the first row selected.
    void setFields(std::vector<FilterField> fields);
    const std::vector<FilterField>& _atabellenfelder() const { return fields_; }
    // The selected field row; nullptr when none.
    const FilterField* currentField() const;

    // Text "Alle" and the first-condition state.
    void reset();
    // Puts a recalled text into the box (after reset(), so the next "OK" replaces it).
    void setFilterText(const QString& text);
    QString filterText() const;
    State state() const { return state_; }
    // The conditions and joiners added since the last reset.
    const std::vector<FilterPiece>& pieces() const { return pieces_; }
    bool _filter_append() const { return state_ != State::FirstCondition; }

    // On showing the page: the first field row selected, value list and value box emptied.
    void activate();
    // Clicking a field row: builds its value list.
    void fillValues();

    void cmdOK_Click();
    void cmdUND_Click();
    void cmdODER_Click();
    void cmdReset_Click();
    void cmdAppend_Click();

    QListWidget* lst_felder;
    QListWidget* lst_vergleiche;
    QTreeWidget* lst_werte;
    QLineEdit* txt_wert;
    QPushButton* cmdOK;
    QPushButton* cmdUND;
    QPushButton* cmdODER;
    QPushButton* cmdReset;
    QPushButton* cmdAppend;
    QLineEdit* txt_filter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setState(State s);
    void showValues(const QStringList& headers, const std::vector<QStringList>& rows);
    QString chosenOperator() const;

    const std::vector<std::pair<QString, QString>>& comparisons() const;

    engine::Database& db_;
    TableLookup tables_;
    Variant variant_;
    std::vector<FilterField> fields_;
    std::vector<FilterPiece> pieces_;
    State state_ = State::FirstCondition;
};

} // namespace forms
