// `frm_vevorstand` "Vereinsvorstand": the club's board as a read-only tree, the offices held now
// under "Aktuelle Vorstandschaft" and the ended ones under "Historie", one fixed-width line each.
// It is filled once when it opens.
#pragma once

#include "engine/DataSession.h"
#include "engine/Date.h"

#include <QString>
#include <QWidget>

class QTreeWidget;

namespace reference {

// One office of the board as the view v_vevorstand gives it.
struct BoardRow {
    QString bez, vname, fname;
    engine::Date vondat, bisdat;
    bool aktiv = false;
};

// Current: held now and not ended on or before `today` (a term that ended is history even while
// it is still marked as held).
bool isCurrentOffice(const BoardRow& row, const engine::Date& today);
// The node text: office padded or cut to 20, ": ", holder padded or cut to 50, then " seit: " and
// the start (current) or " von : " start " bis: " end (history), dates in German form.
QString boardLine(const BoardRow& row, bool current);

class FrmVevorstand : public QWidget {
    Q_OBJECT
public:
    // Reads the board of club `venr` through the view in `session`.
    FrmVevorstand(engine::DataSession& session, const QString& venr, const engine::Date& today,
                  QWidget* parent = nullptr);
    QTreeWidget* oTree;

private:
    void fill(engine::DataSession& session, const QString& venr, const engine::Date& today);
};

} // namespace reference
