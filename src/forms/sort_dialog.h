// The sort dialog `_sort` ("Sortieren..."): puts a table into one of ten fixed orders, ascending
// or descending, and can store the chosen order as the table's default in table `order`.
//
// Tag names are looked up in the table's catalogue layout; a tag the table does not have means
// the natural order. Closing with "Abbrechen" changes nothing.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace engine {
class Cursor;
class DataSession;
} // namespace engine

namespace forms {

class cbo;
class cmd_exit;

class _sort : public QDialog {
    Q_OBJECT
public:
    static constexpr int main_height = 100;
    static constexpr int max_height = 311;

    // The table `alias` of `session`; `indexFile` is accepted and not used; the custom index is
    // named `custIndexName` (the alias when empty); `fromForm` is the calling form or nullptr.
    _sort(engine::DataSession& session, const QString& alias, const QString& indexFile,
          const QString& custIndexName, QWidget* fromForm = nullptr, QWidget* parent = nullptr);

    QString calias;
    int isortfolge = 1; // 1 ascending, 2 descending
    QString ccustindexfile;
    bool _custindexfound = false;
    QPointer<QWidget> _fromform;

    cbo* lstOrder;
    QWidget* cmdGrpSort;
    QPushButton* cmdAsc;  // "sortasc.bmp"
    QPushButton* cmdDesc; // "sortdesc.bmp"
    QPushButton* cmdSort;
    QPushButton* cmdMore;
    cmd_exit* Cmd_exit1;
    QListWidget* lstFields;
    QWidget* optStandardSort;
    QRadioButton* optCreate;     // "Sortierung erstellen"
    QRadioButton* optNewDefault; // "Neue Standardsortierung"
    QPushButton* cmdCreateSort;

    // Applies the chosen order and closes; false (dialog stays open) when none is chosen.
    bool _dosort();
    // "Standardsort": stores the chosen tag for the alias in `order`, then sorts.
    bool standardSort();
    // Creates an order from the fields chosen in lstFields.
    bool _createindextag();
    // Deletes the user-defined order chosen in the list.
    bool _deletesort();
    void _fillorderlist();
    void _moveformsize();

protected:
    void showEvent(QShowEvent* e) override;

private:
    engine::Cursor* table() const;
    // Inserts or updates the alias's row of table `order`.
    bool storeDefault(const QString& tag);
    QString chosenTag() const;

    engine::DataSession& session_;
    QButtonGroup* direction_;
};

} // namespace forms
