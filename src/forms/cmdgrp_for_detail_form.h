// Five picture buttons of the reference-table edit forms: 1 delete, 2 revert, 3 save, 4 new,
// 5 close. Value is the number of the button clicked last (1 at start); the form gives the
// click its meaning through onClick.
#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace forms {

class cmdgrp_for_detail_form : public QWidget {
    Q_OBJECT
public:
    enum : int { Delete = 1, Revert = 2, Save = 3, New = 4, Close = 5 };

    explicit cmdgrp_for_detail_form(QWidget* parent = nullptr);

    int Value = 1;
    QPushButton* button(int number) const;  // 1..5
    std::function<void(int value)> onClick; // nothing in the base

signals:
    void clicked(int value);
};

} // namespace forms
