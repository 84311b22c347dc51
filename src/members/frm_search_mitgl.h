// Member search: positions the calling form's member table on a member found by association
// number, club member number or name patterns, and finds the next match after a name search.
#pragma once

#include "engine/DataSession.h"

#include <QDialog>
#include <QPointer>

#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

namespace members {

class frm_search_mitgl : public QDialog {
    Q_OBJECT
public:
    frm_search_mitgl(engine::DataSession& session, const QString& alias, QWidget* caller);

    QString _search_feld; // KQNR, MNR, FNAME, VNAME, FNAME_VNAME; empty until the user types

    QLineEdit* txtKqnr;
    QLineEdit* txtMnr;
    QLineEdit* txtFname;
    QLineEdit* txtVname;
    QPushButton* cmdAusfuehren;
    QPushButton* cmdWeitersuchen;
    QPushButton* cmdClose;

    void ausfuehren();
    void weitersuchen();
    void done(int r) override;

private:
    void typed(QLineEdit* box);
    void refreshCaller();
    engine::Cursor* table() const;

    engine::DataSession& session_;
    QString alias_;
    QPointer<QWidget> caller_;
    QString order_;
    bool descending_ = false;
    // The remembered name search.
    std::vector<std::pair<QString, QString>> nextPatterns_;
    bool refilling_ = false;
};

} // namespace members
