// The form `frm_edit_mitgl_kto` ("Konto von …"): one member's dues account. It lists the postings
// whose payer is the member, for one booking year or all, with the sums "Soll", "Haben" and
// "Saldo"; books manual charges (page "Sollstellung") and payments (page "Zahlung"), settles an
// open posting, stores edits of the grid when the row is left, deletes a posting and prints the
// statement `mitgl_kto`. The member editor points the open form at another member by calling Init
// again; the form is oApp._omitglkonto while it exists.
//
// Opened or re-pointed while the member editor is open, the form works on the postings `mitglbu`
// of the editor's shared set (opened there when the set has none), so that the forms of that set
// see the same rows and pending changes; when the set closes them, the form goes too. Without the
// editor it works in a set of its own.
#pragma once

#include "dues/mitgl_konto.h"
#include "engine/DataSession.h"

#include <QVariantList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace dues {

class KontoModel;

class FrmEditMitglKto : public QWidget {
    Q_OBJECT
public:
    // The opened form, or nullptr when it refused (the user has been told). `shared`: the set to
    // work in; nullptr: the member editor's set when one is open (memberSet), else one of its own.
    static FrmEditMitglKto* create(engine::Database& db, const QVariantList& args,
                                   engine::DataSession* shared = nullptr);
    ~FrmEditMitglKto() override;

    // mid, vname, fname of the member. An empty id refuses with a message and changes nothing.
    // A form working in a set of its own moves into the member editor's set when one is open.
    Q_INVOKABLE bool Init(const QVariantList& args);

    // The set the postings are open in, and the postings.
    engine::DataSession& session() const { return *session_; }
    engine::Cursor* postings() const { return postings_; }

    enum Page { Sollstellung = 0, Zahlung = 1 };

    int64_t mid() const { return mid_; }
    bool _lausgleichop() const { return settle_; }
    const QStringList& _abetragsart() const { return lists_.kinds(); }
    KontoSums sums() const { return sums_; }

    // The header's year list chose an entry ("Alle" or a year).
    void yearChosen();
    // Recomputes the sums and makes the first shown posting current.
    void recomputeSums();
    // "Speichern" of the active page.
    bool _append_update_zahlung();
    void cmdDelete_Click();
    void cmdPrint_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit FrmEditMitglKto(engine::Database& db);
    // The application's shared set when a form of it holds the postings or the member table
    // `mitgl` open (forms::sessionHolding), as the member editor does; else nullptr.
    static engine::DataSession* memberSet();
    // Opens the postings in `shared`, or in a set of the form's own when it is nullptr.
    bool openPostings(engine::DataSession* shared);
    // Leaves the set the postings are open in (stored first); false when storing failed.
    bool leavePostings();
    // The shared set closed the postings: the form goes.
    void postingsClosed();

    // The controls of one page.
    struct PageControls {
        QWidget* page = nullptr;
        QLabel* caption = nullptr;
        QLineEdit* art = nullptr;
        QLineEdit* jahr = nullptr;
        QLineEdit* betrag = nullptr;
        QLineEdit* datum = nullptr;
        QLineEdit* text = nullptr;
        QPushButton* pick = nullptr;
        QListWidget* kinds = nullptr;
        QPushButton* neu = nullptr;
        QPushButton* save = nullptr;
        QPushButton* undo = nullptr;
    };
    PageControls buildPage(Page which);
    PageControls& active();
    void setFieldsEnabled(PageControls& p, bool on);
    void newEntry(Page which);
    void undo(Page which);
    void pageActivated(int index);
    void fillKinds(PageControls& p);
    void fillYears();
    void showNewestYear(); // the header's last year and its postings
    void rowChosen(int row);
    void showSums();
    std::optional<int> shownYear() const;
    void focusList();

    engine::Database& db_;
    std::unique_ptr<engine::DataSession> own_; // the set of its own, when it works without the editor
    engine::DataSession* session_ = nullptr;   // the set it works in: own_ or the editor's
    engine::Cursor* postings_ = nullptr;
    bool openedPostings_ = false; // the form opened them in the shared set and closes them there
    int listener_ = 0;
    KontoModel* model_ = nullptr;
    KontoLists lists_;
    KontoSums sums_;
    std::optional<engine::Money> shown_[3]; // what the sum fields show, once set
    int64_t mid_ = 0;
    bool settle_ = false;
    int64_t settleId_ = 0; // the posting a settle start chose
    bool syncing_ = false; // the program moves the grid, not the user

    QComboBox* cboBuchjahr_ = nullptr;
    QTableView* grdBuchungen_ = nullptr;
    QLineEdit* txtSoll_ = nullptr;
    QLineEdit* txtHaben_ = nullptr;
    QLineEdit* txtSaldo_ = nullptr;
    QTabWidget* pgf_ = nullptr;
    std::array<PageControls, 2> pages_;
};

} // namespace dues
