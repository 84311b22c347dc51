/*
 * Builds a row of five picture buttons and turns each click into a number. A click stores the
 * number in Value, then calls onClick if one is set, then emits clicked.
 */
#include "forms/cmdgrp_for_detail_form.h"

#include "forms/buttonbar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace forms {

cmdgrp_for_detail_form::cmdgrp_for_detail_form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cmdgrp_for_detail_form1"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The position in this table gives a button its number, so the order must match the enum in
    // the header: "save.bmp" stands third and is Save = 3.
    const struct {
        const char* picture;
        const char* tip;
    } buttons[] = {{"del.bmp", "Datensatz löschen"},
                   {"undo.bmp", "Änderung verwerfen"},
                   {"save.bmp", "Änderung speichern"},
                   {"new.bmp", "Neuer Datensatz"},
                   {"close.bmp", "Formular schließen"}};
    int number = 0;
    for (const auto& b : buttons) {
        const int n = ++number;
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command%1").arg(n));
        button->setIcon(barPicture(QLatin1String(b.picture)));
        button->setToolTip(QString::fromUtf8(b.tip));
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, n] {
            // Set before the callback, so that onClick can already read the new Value.
            Value = n;
            if (onClick)
                onClick(n);
            emit clicked(n);
        });
    }
    row->addStretch(1);
}

// Finds the button by the object name given in the constructor; a number outside 1..5 gives null.
QPushButton* cmdgrp_for_detail_form::button(int number) const {
    return findChild<QPushButton*>(QStringLiteral("Command%1").arg(number));
}

} // namespace forms
