// The competition entries on a large club: the member list of a class (the bow case, the marker
// "3" case and the chosen-class case) filled into frm_Daten's list, and the entries tree rebuilt,
// each against the raw SQL of the same rows stepped through SQLite's C API in the same run, at two
// sizes; and one take-over with 5,000 entries in the area, the tree rebuilt included.
//
//   build/bench/wk_meldungen_bench [members...]   (default: 10000 100000)
#include "app/constants.h"
#include "bench_area.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/wk_uebernahme.h"
#include "engine/Sql.h"
#include "forms/clock.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// The list and the tree are measured this often for each size; the take-over at the end is timed
// once, because it changes the data.
constexpr int kRuns = 5;

// Every message is written to stderr and answered with OK: the benchmark shows none.
class Answers : public ui::Dialogs {
public:
    ui::Answer message(const QString& text, const QString& caption, ui::Icon, ui::Buttons,
                       ui::Answer) override {
        // A refusal by the form would otherwise go unnoticed, since the OK below lets the run
        // carry on.
        std::fprintf(stderr, "%s | %s\n", qPrintable(caption), qPrintable(text));
        return ui::Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> pickFolder(const QString&, const QString&) override { return {}; }
    bool choosePrinter(QPrinter&, const QString&, ui::PrintPages) override { return false; }
    std::optional<QFont> chooseFont(const QFont&, const QString&) override { return {}; }
};

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The raw baseline: the same statement prepared, bound and stepped through its rows.
double raw(sqlite3* h, const QByteArray& sql, const QByteArray& key, int binds, int& rows) {
    QElapsedTimer t;
    // The clock starts before the statement is prepared, so the baseline includes compiling the
    // SQL as well as reading the rows.
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    // The same key goes to each placeholder. It is bound without a copy, which holds because the
    // caller's byte array lives until the statement is finalized.
    for (int i = 1; i <= binds; ++i)
        sqlite3_bind_text(st, i, key.constData(), int(key.size()), SQLITE_STATIC);
    rows = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    return ms(t);
}

// Class rows: every tenth member has 3000M as chosen class, every tenth of those is disabled
// with it as main class only; bow rows 5001M for every twentieth; start permissions for 1.10.
bool prepare(engine::Database& db, int members) {
    engine::Transaction tx(db);
    // The statements work on the number from its third character on. A member with 110 there gets
    // 3000M as chosen class; one with 105 gets it as main class only and is marked behindert. The
    // two groups can't overlap, as a remainder of 5 by 100 is never a multiple of 10. The bow rows
    // go by mid instead, at every twentieth.
    const char* sql[] = {
        "UPDATE area.mitglak SET wahlak = 1 WHERE akprim = '3000M' AND CAST(substr(mkqnr, 3) AS INTEGER) % "
        "10 = 0",
        "UPDATE area.mitglak SET hauptak = 1, wahlak = 0 WHERE akprim = '3000M' AND CAST(substr(mkqnr, 3) AS "
        "INTEGER) % 100 = 5",
        "UPDATE area.mitglwk SET behindert = 1, startber = 1 WHERE CAST(substr(mkqnr, 3) AS INTEGER) % 100 = "
        "5",
        "UPDATE area.mitglwk SET startber = 1",
        "UPDATE area.mitgl SET geschlecht = 'M', nation = 'D'",
        "INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak) SELECT mkqnr, '5001M', 0, 0 FROM "
        "area.mitgl "
        "WHERE mid % 20 = 0",
        "INSERT INTO area.mitgldz (mkqnr, venr, dz, werttyp) SELECT mkqnr, '1001', '1.10', 0 FROM area.mitgl",
        "INSERT INTO area.dz (dz, dzbez, dzkenn) VALUES ('1.10', 'Luftgewehr', ''), ('2.10', 'Luftpistole', "
        "'3'), "
        "('6.10', 'Bogen', '')",
        "INSERT INTO area.ak (ak, akbez, akgesch, akug, akog, akgrp, akbogen, akprim) VALUES "
        "('30', 'Herren', 'M', 21, 99, '0', '0', '3000M'), ('40', 'Senioren', 'M', 46, 99, '0', '0', "
        "'4000M'), "
        "('50', 'Bogen Herren', 'M', 21, 99, '0', '1', '5001M')",
        "INSERT INTO area.ve (venr, kurzbez1, sb, sk) VALUES ('1001', 'SG Nord', 1, 11)",
    };
    // The order counts where statements touch the same table, and the first failure ends the
    // filling before the commit.
    for (const char* s : sql)
        if (!db.exec(QString::fromUtf8(s)))
            return false;
    (void)members;
    return tx.commit().ok();
}

// The club area with its members, their rows and the competition data.
bool setUp(app::App& app, int members) {
    // These fields are set before a form is opened on the area. 1001 is also the number prepare()
    // writes into the ve and mitgldz rows.
    app.aktbereichkz = "VE";
    app.venr = "1001";
    app.nwkjahr = forms::todayQDate().year(); // the year the form offers first
    // The filling must come first: the UPDATEs in prepare() change rows that are already there,
    // and its INSERT ... SELECTs copy from mitgl.
    return bench::fillWithSubRows(app.db(), 1, members) && prepare(app.db(), members);
}

// The times are medians in milliseconds; rows is the count of the last run, which the checks have
// compared with the form's list.
struct Figure {
    double ours = 0;
    double base = 0;
    int rows = 0;
};

// The list of a class through the form, against the list's own statement run raw.
bool memberList(app::App& app, competitions::frm_daten& form, const char* dz, Figure& f) {
    // The first character of dz decides the case: "6.10" looks for class 5001M, "2.10" and "1.10"
    // for 3000M. A class not on offer gives -1 and ends the measurement.
    form.lst_dz->setCurrentIndex(form.lst_dz->findData(QString::fromLatin1(dz)));
    const int at = form.lst_AK->findData(QString::fromLatin1(dz[0] == '6' ? "5001M" : "3000M"));
    if (at < 0)
        return false;
    const QString akprim = form.lst_AK->itemData(at).toString();
    int keys = 0;
    // The marker "3" passed for "2.10" matches the dzkenn that prepare() gave this row. The call
    // also sets keys to the number of placeholders, which raw() then fills with akprim.
    const QByteArray sql =
        competitions::wk::mitgliederSql(competitions::wk::Anzeige::PassendeKlasse, QString::fromLatin1(dz),
                                        dz[0] == '2' ? "3" : "", keys)
            .toUtf8();
    std::vector<double> o, b;
    for (int run = 0; run < kRuns; ++run) {
        // With its signals blocked the box can be set without starting a slot connected to it, so
        // the list is filled by the timed call below and not once more beforehand.
        form.lst_AK->blockSignals(true);
        form.lst_AK->setCurrentIndex(at);
        form.lst_AK->blockSignals(false);
        QElapsedTimer t;
        t.start();
        if (!form.m_get_mitglieder())
            return false;
        o.push_back(ms(t));
        int rows = 0;
        b.push_back(raw(app.db().handle(), sql, akprim.toUtf8(), keys, rows));
        // A ratio means something only if both sides read the same rows. One difference is
        // accepted: with no rows the list may still hold a single item. So 0 rows against 1 item
        // passes, 5 against 4 fails.
        if (rows != form.lst_mitgl->topLevelItemCount() &&
            !(rows == 0 && form.lst_mitgl->topLevelItemCount() == 1))
            return false;
        f.rows = rows;
    }
    f.ours = bench::median(o);
    f.base = bench::median(b);
    return true;
}

// The members from number `from` + 1 on entered, `entries` of them.
bool enterEntries(engine::Database& db, int from, int entries) {
    // The offset skips members entered by an earlier call. From 1000 with 4000 entries, it takes
    // members 1001 to 5000 in the order of mid.
    auto members = db.query("SELECT mkqnr FROM area.mitgl ORDER BY mid LIMIT ? OFFSET ?", {entries, from});
    if (!members)
        return false;
    for (const engine::Row& r : *members) {
        // Entries are made through the take-over function itself, not by plain inserts. A call
        // that fails and one that reports nothing made both stop the filling, so the entry count
        // stays exact.
        auto made = competitions::wk::m_move_to_meldungen(
            db, {r[0].toText(), "1.10", "3000M", "1001", "VE", forms::todayQDate().year(), 280, false});
        if (!made || !made->gemacht)
            return false;
    }
    return true;
}

bool tree(app::App& app, competitions::frm_daten& form, Figure& f) {
    // The statement is bound to "1.10", so the caller must have chosen that entry in lst_dz;
    // otherwise the counts compared below would not belong to the same rows.
    const QByteArray sql =
        "SELECT mldgid, mkqnr, fname, vname, dz_mldg, ak_mldg, dzak_mldg, ifnull(wkbid, ''), ifnull(wkstand, "
        "''), "
        "ifnull(erge_mldg, 0), ifnull(ergm_mldg, 0), ifnull(man_nr, 0), mldg_valid, mldg_chk1, mldg_chk2, "
        "mldg_chk3, mldg_chk4, ifnull(man_mldg, 0), man_chk FROM area.wkmeldg WHERE dz_mldg = ? ORDER BY "
        "rowid";
    std::vector<double> o, b;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        form.m_refresh_lst_meldungen();
        o.push_back(ms(t));
        int rows = 0;
        b.push_back(raw(app.db().handle(), sql, "1.10", 1, rows));
        // The tree must show one top-level item per row read raw.
        if (rows != form.lst_mldg->topLevelItemCount())
            return false;
        f.rows = rows;
    }
    f.ours = bench::median(o);
    f.base = bench::median(b);
    return true;
}

void print(const char* what, int size, const Figure& f, const Figure* before, int sizeBefore) {
    std::printf("%-30s %7d: %6d rows, ours %8.2f ms, raw %8.2f ms, ratio %.2f", what, size, f.rows, f.ours,
                f.base, f.base > 0 ? f.ours / f.base : 0.0);
    // The comparison is with the first size, not the one before, and is left out while there is
    // none. From 10000 to 100000 members it prints "for 10x".
    if (before && before->ours > 0)
        std::printf(", ours grew %.1fx for %.0fx", f.ours / before->ours, double(size) / sizeBefore);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen while the application object is built, so the variable has to be
    // there before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    // Declared ahead of the areas and forms, so it is still alive when the last of them goes.
    Answers answers;
    ui::Dialogs::setInstance(&answers);
    program::register_program_parts();
    // The first start's about box closes at once.
    ui::FormRegistry::instance().registerForm(QStringLiteral("about"), [](const QVariantList&) {
        auto* dialog = new QDialog;
        // A zero timer fires as soon as an event loop runs, so the dialog accepts itself without a
        // user. With the dialog as context the call is dropped if the dialog is deleted first.
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return dialog;
    });

    std::vector<Figure> lists[3];
    std::vector<Figure> trees;
    // The position in this array ties together the case, its name and its results in lists, so the
    // three must keep the same order.
    const char* cases[] = {"6.10", "2.10", "1.10"};
    const char* names[] = {"member list, bow class", "member list, marker 3", "member list, chosen class"};
    for (int members : sizes) {
        // A new area for each size keeps the members of the smaller size out of the larger one.
        bench::ProgramArea area;
        if (!area.ok())
            return 1;
        app::App& app = area.app();
        if (!setUp(app, members)) {
            std::fprintf(stderr, "filling %d members failed\n", members);
            return 1;
        }
        competitions::frm_wk_ergmldg* set = competitions::frm_wk_ergmldg::open(app);
        if (!set)
            return 1;
        competitions::frm_daten& form = *set->daten();
        // The view must be the one memberList() passes to mitgliederSql(), or the form and the raw
        // statement would read by different rules.
        form.optGroup->button(int(competitions::wk::Anzeige::PassendeKlasse))->setChecked(true);
        for (int c = 0; c < 3; ++c) {
            Figure f;
            if (!memberList(app, form, cases[c], f)) {
                std::fprintf(stderr, "the member list %s failed\n", cases[c]);
                return 1;
            }
            lists[c].push_back(f);
            print(names[c], members, f, lists[c].size() > 1 ? &lists[c][0] : nullptr, sizes[0]);
        }
        // The form reference taken from set ends here, and the windows go before the area they
        // work on is destroyed at the end of the loop.
        delete set;
    }

    // The tree and a take-over, with the entries of 1,000 and 5,000 members.
    const std::vector<int> entrySizes{1000, 5000};
    // This area holds 5010 members: 5000 get entries, and the ten left over supply one without an
    // entry for the take-over.
    bench::ProgramArea area;
    if (!area.ok())
        return 1;
    app::App& app = area.app();
    if (!setUp(app, entrySizes.back() + 10))
        return 1;
    // Counts the entries already in the area, so the second round adds only 4000 to the first
    // 1000.
    int made = 0;
    for (int entries : entrySizes) {
        if (!enterEntries(app.db(), made, entries - made))
            return 1;
        made = entries;
        competitions::frm_wk_ergmldg* set = competitions::frm_wk_ergmldg::open(app);
        if (!set)
            return 1;
        competitions::frm_daten& form = *set->daten();
        // Chosen before tree() runs, because its raw statement reads the entries of "1.10".
        form.lst_dz->setCurrentIndex(form.lst_dz->findData(QStringLiteral("1.10")));
        Figure f;
        if (!tree(app, form, f)) {
            std::fprintf(stderr, "the tree failed\n");
            return 1;
        }
        trees.push_back(f);
        print("entries tree", entries, f, trees.size() > 1 ? &trees[0] : nullptr, entrySizes[0]);
        // The take-over waits for the last size, since its extra entry would upset the row counts
        // of a later round.
        if (entries == entrySizes.back()) {
            // One more member taken over through the form: checks, entry, evaluation row, tree.
            const QString next = bench::memberNumber(entries + 10); // one with a chosen class
            // The member is found by the number in column 3 and made current, as a user would pick
            // it before pressing the button.
            for (int i = 0; i < form.lst_mitgl->topLevelItemCount(); ++i)
                if (form.lst_mitgl->topLevelItem(i)->text(3) == next)
                    form.lst_mitgl->setCurrentItem(form.lst_mitgl->topLevelItem(i));
            form.txt_ergebnis->setText("281");
            QElapsedTimer t;
            t.start();
            // The click runs the connected slots before it returns, so the time covers the
            // take-over and the rebuilt tree together.
            form.cmdMove->click();
            const double took = ms(t);
            // Success shows as exactly one more item, 5001 after 5000 entries. Otherwise the time
            // is still printed but marked, so that a quick refusal can't pass for a quick
            // take-over.
            const bool ok = form.lst_mldg->topLevelItemCount() == entries + 1;
            std::printf("take-over with %d entries, tree included: %.1f ms (goal under 300 ms)%s\n", entries,
                        took, ok ? "" : " - NOT MADE");
        }
        delete set;
    }
    return 0;
}
