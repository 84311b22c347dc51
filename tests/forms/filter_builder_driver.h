// Driving a filter builder as a user does: choosing a field (a click, which fills the value list)
// and a comparison, typing a value and pressing "OK"; reading the value list as shown.
#pragma once

#include "forms/filter_builder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ftest {

inline void chooseCondition(forms::FilterBuilder& b, const QString& field, const QString& comparison) {
    auto f = b.lst_felder->findItems(field, Qt::MatchExactly);
    ASSERT_FALSE(f.isEmpty()) << field.toStdString();
    b.lst_felder->setCurrentItem(f.front());
    emit b.lst_felder->itemClicked(f.front());
    auto c = b.lst_vergleiche->findItems(comparison, Qt::MatchExactly);
    ASSERT_FALSE(c.isEmpty()) << comparison.toStdString();
    b.lst_vergleiche->setCurrentItem(c.front());
}

inline void addCondition(forms::FilterBuilder& b, const QString& field, const QString& comparison,
                         const QString& value) {
    chooseCondition(b, field, comparison);
    b.txt_wert->setText(value);
    b.cmdOK->click();
}

// The value list of a field (chosen with "gleich"), each row's columns joined by "|".
inline QStringList shownValues(forms::FilterBuilder& b, const QString& field) {
    chooseCondition(b, field, QStringLiteral("gleich"));
    QStringList out;
    for (int i = 0; i < b.lst_werte->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < b.lst_werte->columnCount(); ++c)
            cells << b.lst_werte->topLevelItem(i)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace ftest
