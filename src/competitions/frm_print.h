// The print form `frm_print` ("Melde- und Ergebnislisten") of the competition entries: the seven
// lists, "Auswerten" (results taken over and ranked into places), the certificate settings and
// the certificates. Modeless, without a window control box; "Schließen" hides it. It lives as
// long as the entries form set that created it and works on that set's open tables.
#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;

namespace engine {
class DataSession;
class Database;
} // namespace engine

namespace forms {
class Printtools;
}

namespace competitions {

class frm_print : public QWidget {
    Q_OBJECT
public:
    // `session`: the form set's tables (the lists are built there); `wkjahr`: the competition year
    // chosen on the entries form, as text; `tablesChanged`: the set's cursors read the entry tables
    // again (after "Auswerten").
    frm_print(engine::DataSession& session, std::function<QString()> wkjahr,
              std::function<void()> tablesChanged = {}, QWidget* parent = nullptr);
    ~frm_print() override;
    // The form of the entries form set passed as the only value; nullptr without one.
    static frm_print* create(const QVariantList& args);

    QListWidget* optVariante = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* cmd_exit1 = nullptr;
    std::unique_ptr<forms::Printtools> oPRN;

    // The code of the chosen list, "1" … "7"; empty when none is chosen.
    QString value() const;
    // "Auswerten": true when the places are computed (the closing message shown).
    bool auswerten();

protected:
    void showEvent(QShowEvent* event) override;

private:
    engine::DataSession& session_;
    std::function<QString()> wkjahr_;
    std::function<void()> tablesChanged_;
};

// The club name the certificates print: the area's club row (by oApp.venr) with its short code
// and short name joined by a blank, either alone when the other is empty; "Verein?" without a row.
QString urkundeVerein(engine::Database& db, const QString& venr);

} // namespace competitions
