/*
 * Builds a filter text step by step from a clicked field, a comparison and a value. Clicking a
 * field makes fillValues load candidate values for it, and clicking one of those copies it into
 * the value box. cmdOK_Click passes the three parts to the condition writer of the variant, and
 * cmdUND_Click and cmdODER_Click add the joiners. The shown text and pieces_ grow along the way,
 * while state_ decides which buttons may be pressed next and whether a new condition replaces the
 * text or extends it.
 */
#include "forms/filter_builder.h"

#include "forms/filter_values.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace forms {

namespace {

const QString kError = QStringLiteral("Fehler");

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

FilterBuilder::FilterBuilder(engine::Database& db, TableLookup tables, QWidget* parent, Variant variant)
    : QWidget(parent), db_(db), tables_(std::move(tables)), variant_(variant) {
    setObjectName(QStringLiteral("filter_builder"));
    lst_felder = new QListWidget(this);
    lst_felder->setObjectName(QStringLiteral("lst_felder"));
    lst_vergleiche = new QListWidget(this);
    lst_vergleiche->setObjectName(QStringLiteral("lst_vergleiche"));
    // chosenOperator uses the row number of this list as an index into comparisons(), so the rows
    // must keep the order of that table. variant_ picks the table and is already set by the
    // initialiser list.
    for (const auto& [shown, op] : comparisons())
        lst_vergleiche->addItem(shown);
    lst_werte = new QTreeWidget(this);
    lst_werte->setObjectName(QStringLiteral("lst_werte"));
    lst_werte->setRootIsDecorated(false);
    lst_werte->header()->hide();
    lst_werte->installEventFilter(this);
    txt_wert = new QLineEdit(this);
    txt_wert->setObjectName(QStringLiteral("txt_wert"));
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdUND = button(QStringLiteral("cmdUND"), QStringLiteral("UND"), this);
    cmdODER = button(QStringLiteral("cmdODER"), QStringLiteral("ODER"), this);
    cmdReset = button(QStringLiteral("cmdReset"), QStringLiteral("Löschen..."), this);
    cmdAppend = button(QStringLiteral("cmdAppend"), QStringLiteral("Anfügen..."), this);
    cmdAppend->setToolTip(QStringLiteral("Markierten Text ans Ende anfügen..."));
    txt_filter = new QLineEdit(kFilterAll, this);
    txt_filter->setObjectName(QStringLiteral("txt_filter"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(
        new QLabel(QStringLiteral("2. Wählen Sie die Felder aus, nach denen selektiert werden soll."), this),
        0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Felder..."), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vergleiche..."), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vergleichswerte..."), this), 1, 2);
    grid->addWidget(lst_felder, 2, 0, 2, 1);
    grid->addWidget(lst_vergleiche, 2, 1, 2, 1);
    grid->addWidget(lst_werte, 2, 2);
    grid->addWidget(txt_wert, 3, 2);
    // This local name hides QObject::connect for the rest of the constructor, which is why the
    // calls below are written with the class name.
    auto* connect = new QGroupBox(QStringLiteral("Verknüpfung"), this);
    auto* connectRow = new QHBoxLayout(connect);
    connectRow->addWidget(cmdUND);
    connectRow->addWidget(cmdODER);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(connect);
    buttons->addWidget(cmdReset);
    buttons->addWidget(cmdAppend);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Filterbedingung..."), this), 5, 0, 1, 3);
    grid->addWidget(txt_filter, 6, 0, 1, 3);

    QObject::connect(lst_felder, &QListWidget::itemClicked, this, [this] { fillValues(); });
    QObject::connect(lst_werte, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item) { txt_wert->setText(item->text(0)); });
    QObject::connect(cmdOK, &QPushButton::clicked, this, &FilterBuilder::cmdOK_Click);
    QObject::connect(cmdUND, &QPushButton::clicked, this, &FilterBuilder::cmdUND_Click);
    QObject::connect(cmdODER, &QPushButton::clicked, this, &FilterBuilder::cmdODER_Click);
    QObject::connect(cmdReset, &QPushButton::clicked, this, &FilterBuilder::cmdReset_Click);
    QObject::connect(cmdAppend, &QPushButton::clicked, this, &FilterBuilder::cmdAppend_Click);
    if (variant_ != Variant::List) {
        txt_filter->setReadOnly(true);
        cmdAppend->hide();
    }
    setState(State::FirstCondition);
}

const std::vector<std::pair<QString, QString>>& FilterBuilder::comparisons() const {
    return variant_ == Variant::List ? filterComparisons() : labelFilterComparisons();
}

// Row i of the list stands for fields_[i], which currentField relies on. Selecting the first row
// from code does not emit itemClicked, so this does not fill the value list.
void FilterBuilder::setFields(std::vector<FilterField> fields) {
    fields_ = std::move(fields);
    lst_felder->clear();
    for (const FilterField& f : fields_)
        lst_felder->addItem(f.feld_lang);
    if (!fields_.empty())
        lst_felder->setCurrentRow(0);
}

// The pointer leads into fields_ and is invalid after the next setFields.
const FilterField* FilterBuilder::currentField() const {
    const int row = lst_felder->currentRow();
    return row >= 0 && row < int(fields_.size()) ? &fields_[size_t(row)] : nullptr;
}

// pieces_ is emptied together with the text, so that both start again from the same point.
// FirstCondition makes the next condition overwrite kFilterAll instead of following it.
void FilterBuilder::reset() {
    txt_filter->setText(kFilterAll);
    pieces_.clear();
    setState(State::FirstCondition);
}

void FilterBuilder::setFilterText(const QString& text) {
    txt_filter->setText(text);
}

QString FilterBuilder::filterText() const {
    return txt_filter->text();
}

void FilterBuilder::activate() {
    if (!fields_.empty())
        lst_felder->setCurrentRow(0);
    lst_werte->clear();
    txt_wert->clear();
}

void FilterBuilder::showValues(const QStringList& headers, const std::vector<QStringList>& rows) {
    lst_werte->clear();
    lst_werte->setColumnCount(int(headers.size()));
    for (const QStringList& r : rows)
        lst_werte->addTopLevelItem(new QTreeWidgetItem(r));
}

void FilterBuilder::fillValues() {
    lst_werte->clear();
    txt_wert->clear();
    const FilterField* f = currentField();
    if (!f)
        return;
    const int year = QDate::currentDate().year();
    const ValueList values = variant_ == Variant::Label    ? labelFilterValues(db_, *f, tables_)
                             : variant_ == Variant::Export ? exportFilterValues(db_, *f, year, tables_)
                                                           : filterValues(db_, *f, year, tables_);
    // The header is hidden, so the empty captions only tell showValues how many columns to set: a
    // list with two columns yields two empty strings.
    QStringList headers;
    for (int i = 0; i < values.columns; ++i)
        headers << QString();
    showValues(headers, values.rows);
}

QString FilterBuilder::chosenOperator() const {
    const int row = lst_vergleiche->currentRow();
    return row >= 0 && row < int(comparisons().size()) ? comparisons()[size_t(row)].second : QString();
}

// Warns when the user moves to the value list with "like" chosen for a field whose type is not C.
// The event is still handed to the base class, so the focus arrives first and the delayed call
// then sends it back to the comparisons. With this as the timer's context, the call is dropped if
// the widget is destroyed before it runs.
bool FilterBuilder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lst_werte && event->type() == QEvent::FocusIn) {
        const FilterField* f = currentField();
        if (f && chosenOperator() == QLatin1String("like") &&
            f->feld_typ.trimmed().toUpper() != QLatin1String("C")) {
            // Shown after the focus change has settled, so the box does not fight it.
            QTimer::singleShot(0, this, [this] {
                ui::messageBox(QStringLiteral("Vergleich > wie < bei numerischen Werten nicht erlaubt."),
                               kError, ui::Icon::Information);
                lst_vergleiche->setFocus();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// With "Alle" in the box, a first condition A turns the text into "A"; after UND it reads "A AND",
// and a second condition B makes it "A AND B".
void FilterBuilder::cmdOK_Click() {
    const FilterField* f = currentField();
    const QString op = chosenOperator();
    const QString value = txt_wert->text().trimmed();
    if (!f || op.isEmpty() || value.isEmpty()) {
        ui::messageBox(QStringLiteral("Bedingung nicht vollständig."), kError, ui::Icon::Information);
        return;
    }
    const WrittenCondition w = variant_ == Variant::Label    ? writeLabelCondition(*f, op, value)
                               : variant_ == Variant::Export ? writeExportCondition(*f, op, value)
                                                             : writeCondition(*f, op, value);
    // Leaving before setState keeps cmdOK enabled, so the user can complete the input and press it
    // again.
    if (w.outcome == WriteOutcome::Incomplete) {
        ui::messageBox(QStringLiteral("Bedingung nicht vollständig."), kError, ui::Icon::Information);
        return;
    }
    if (w.outcome == WriteOutcome::Written) {
        pieces_.push_back({FilterPiece::Kind::Condition, *f, op, value});
        if (state_ == State::FirstCondition)
            txt_filter->setText(w.text);
        else
            txt_filter->setText(txt_filter->text() + u' ' + w.text);
    }
    setState(State::Connector);
}

void FilterBuilder::cmdUND_Click() {
    txt_filter->setText(txt_filter->text() + QStringLiteral(" AND"));
    pieces_.push_back({FilterPiece::Kind::And, {}, {}, {}});
    setState(State::Condition);
}

void FilterBuilder::cmdODER_Click() {
    txt_filter->setText(txt_filter->text() + QStringLiteral(" OR"));
    pieces_.push_back({FilterPiece::Kind::Or, {}, {}, {}});
    setState(State::Condition);
}

// In the List variant the cursor marks where to cut: with "a = 1 AND b = 2" and the cursor at 5,
// "a = 1" stays and a joiner is expected next. At position 0, or in the other variants, the whole
// filter is reset.
void FilterBuilder::cmdReset_Click() {
    const int pos = txt_filter->cursorPosition();
    if (pos >= 1 && variant_ == Variant::List) {
        txt_filter->setText(txt_filter->text().left(pos));
        setState(State::Connector);
        return;
    }
    reset();
}

void FilterBuilder::cmdAppend_Click() {
    // Selection and text are read before setText, which clears the selection. Without a selection
    // selectionStart is -1 and the text stays as it is. The message box appears in both cases.
    const int start = txt_filter->selectionStart();
    const QString marked = txt_filter->selectedText();
    if (start >= 1 && !marked.isEmpty()) {
        const QString text = txt_filter->text();
        const QString appended = text.trimmed() + u' ' + text.mid(start - 1, marked.size() + 1);
        txt_filter->setText(appended);
        txt_filter->setCursorPosition(int(appended.size()) - 1);
        setState(State::Connector);
    }
    ui::messageBox(txt_filter->text(), QStringLiteral("Filterbedingung"), ui::Icon::None, ui::Buttons::Ok);
}

// Conditions are open in FirstCondition and Condition, joiners in Connector, so the buttons cannot
// add two conditions or two joiners in a row. The buttons must exist by now, hence the call at the
// end of the constructor.
void FilterBuilder::setState(State s) {
    state_ = s;
    cmdOK->setEnabled(s != State::Connector);
    cmdUND->setEnabled(s == State::Connector);
    cmdODER->setEnabled(s == State::Connector);
}

} // namespace forms
