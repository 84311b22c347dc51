// The booking-text picker `frm_sel_divers` ("Buchungstext wählen..."): the distinct booking texts
// of all journal entries, sorted; "Übernehmen " writes the chosen text into the calling form's
// field txt_buchtext. Its answer is always false: the choice travels through that field.
#pragma once

#include "forms/formreturnvalue.h"

#include <QPointer>

class QListWidget;

namespace engine {
class Database;
}

namespace dues {

class FrmSelDivers : public forms::formreturnvalue {
    Q_OBJECT
public:
    FrmSelDivers(engine::Database& db, QWidget* caller, QWidget* parent = nullptr);
    QListWidget* lstAuswahl;
    void doClick() override;

    // The registry's factory: (calling form, key). Refuses without a form and for keys it does
    // not know.
    static QWidget* create(engine::Database& db, QObject* caller, const QString& key);

private:
    QPointer<QWidget> caller_;
};

} // namespace dues
