// `oTblForms`: the list forms open beside the table box, by their name in upper case. The box
// creates the list when it opens and drops it when it closes; each list form opened from the box
// enters itself and takes itself out again.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace reference {

class TblForms {
public:
    void add(const QString& name, QWidget* form);
    // Takes the entry out when it still names `form`.
    void remove(const QString& name, QWidget* form);
    QList<QWidget*> forms() const;
    int count() const { return int(forms().size()); }
    QWidget* find(const QString& name) const;

private:
    QMap<QString, QPointer<QWidget>> forms_;
};

// The list of the open box; nullptr while no box is open.
TblForms* oTblForms();
void createTblForms();
void dropTblForms();

} // namespace reference
