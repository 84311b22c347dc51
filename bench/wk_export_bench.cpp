// The two exports of the competition entries on n entries: the entries file ("Ausführen" of the
// entries export form, m_exp_mldg_to_txt) and the result spreadsheet of the same rows with all
// 16 columns (m_export_erg_to_xls), each against writing the same bytes raw in one write, and
// against the raw SQLite C API reading the same rows plus that one write, in the same run; a
// second pass of each round takes the steps one by one (the rows read, the file's bytes made).
// Paired, interleaved rounds; medians.
//
//   build/bench/wk_export_bench [entries...]   (default: 1000 10000)
#include "bench_area.h"
#include "bench_run.h"
#include "competition_area.h"
#include "competitions/erg_export.h"
#include "competitions/export_ziel.h"
#include "competitions/frm_copy_mdax.h"
#include "competitions/frm_export_ergebnisse.h"
#include "competitions/mldg_export.h"
#include "platform/Biff5Writer.h"
#include "raw_sqlite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Writes `bytes` to `path` with one write() on a freshly created file; milliseconds, or -1.
double rawWrite(const QString& path, const QByteArray& bytes) {
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok ? msSince(t) : -1;
}

// The raw SQLite read of the rows an export reads (every column of each row), milliseconds or -1.
double rawRead(sqlite3* db, const char* sql) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const int rows = bench::stepAllColumns(st);
    sqlite3_finalize(st);
    return rows >= 0 ? msSince(t) : -1;
}

// The entries file reads every column of the valid entries; the spreadsheet the joined rows in
// its sort order.
const char* kEntriesSql = "SELECT * FROM wkmeldg WHERE mldg_valid ORDER BY rowid";
const char* kResultsSql =
    "SELECT mitgl.anrede, mitgl.titel, wkmeldg.fname, wkmeldg.vname, mitgl.\"straße\", mitgl.plz, mitgl.ort, "
    "mitgl.nation, mitgl.geboren, substr(mitgl.geboren, 1, 4), wkmeldg.ak_mldg, ak.akbez, wkmeldg.dz_mldg, "
    "dz.dzbez, wkmeldg.erge_mldg, wkmeldg.man_nr FROM wkmeldg JOIN mitgl ON mitgl.mkqnr = wkmeldg.mkqnr "
    "JOIN dz ON dz.dz = wkmeldg.dz_mldg JOIN ak ON ak.akprim = wkmeldg.dzak_wa_e "
    "ORDER BY wkmeldg.fname COLLATE UNIQWT, wkmeldg.vname COLLATE UNIQWT, wkmeldg.ak_mldg COLLATE UNIQWT, "
    "wkmeldg.dz_mldg COLLATE UNIQWT, wkmeldg.erge_mldg, wkmeldg.man_nr, wkmeldg.rowid";

struct Figures {
    std::vector<double> ours, write, readWrite, rows, bytesMade;
    qint64 bytes = 0;
};

// The export's steps one by one: its rows read from the area, then its file's bytes made from them.
bool split(engine::Database& db, bool entries, const std::vector<int>& fields, Figures& f) {
    QElapsedTimer t;
    t.start();
    if (entries) {
        auto rows = competitions::mldgExportZeilen(db);
        if (!rows)
            return false;
        f.rows.push_back(msSince(t));
        t.restart();
        const QByteArray bytes = competitions::mldgDatei(competitions::wkmeldgLayout(), *rows);
        f.bytesMade.push_back(msSince(t));
        return !bytes.isEmpty();
    }
    auto table = competitions::ergTabelle(db, fields);
    if (!table)
        return false;
    f.rows.push_back(msSince(t));
    t.restart();
    platform::Biff5Writer book(table->header);
    for (const QVariantList& row : table->rows)
        book.addRow(row);
    const QByteArray bytes = book.workbook();
    f.bytesMade.push_back(msSince(t));
    return !bytes.isEmpty();
}

void print(const char* what, int n, const Figures& f) {
    std::vector<double> rw, rrw;
    for (size_t i = 0; i < f.ours.size(); ++i) {
        rw.push_back(f.ours[i] / f.write[i]);
        rrw.push_back(f.ours[i] / f.readWrite[i]);
    }
    std::printf("%-18s %6d entries %8.2f MB: ours %8.1f ms | one write %6.2f ms, ratio %7.1f | "
                "raw read + write %7.1f ms, ratio %5.2f | steps: rows %6.1f ms, bytes %6.1f ms\n",
                what, n, double(f.bytes) / 1e6, bench::median(f.ours), bench::median(f.write),
                bench::median(rw), bench::median(f.readWrite), bench::median(rrw), bench::median(f.rows),
                bench::median(f.bytesMade));
}

} // namespace

int main(int argc, char** argv) {
    bench::headless();
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizes(argc, argv, {1000, 10000});
    const int rounds = 5;

    bench::ProgramArea area;
    if (!area.ok() || !bench::fillCompetitionReference(area.app().db()))
        return 1;
    engine::Database& db = area.app().db();
    const QString folder = area.file(QStringLiteral("EXP"));
    const QString txt = folder + QStringLiteral("/MELDG1234.TXT");
    const QString xls = folder + QStringLiteral("/ERGEBNISSE.XLS");
    const QString copy = folder + QStringLiteral("/raw.bin");

    struct Growth {
        int n;
        double entries, results;
    };
    std::vector<Growth> growth;
    for (int n : sizes) {
        if (!bench::fillCompetitionEntries(db, n, 0))
            return 1;
        sqlite3* raw = bench::openRaw(area.app().aktdb);
        if (!raw)
            return 1;
        competitions::frm_copy_mdax entriesForm(db, folder, QStringLiteral("1234"));
        entriesForm.txt_save_as->setText(txt);
        competitions::frmExportErgebnisse resultsForm(db, folder);
        resultsForm.txt_save_as->setText(xls);
        for (int i = 0; i < resultsForm.List1->count(); ++i)
            resultsForm.List1->item(i)->setSelected(true);

        Figures e, r;
        for (int round = 0; round < rounds; ++round) {
            // Ours, then the raw write of the bytes ours wrote, then the raw read and write; the
            // two exports take turns in each round.
            for (int kind = 0; kind < 2; ++kind) {
                const bool entries = (kind + round) % 2 == 0;
                const QString& target = entries ? txt : xls;
                Figures& f = entries ? e : r;
                QFile::remove(target);
                QElapsedTimer t;
                t.start();
                const competitions::ExportErgebnis done =
                    entries ? entriesForm.m_exp_mldg_to_txt() : resultsForm.m_export_erg_to_xls();
                const double ours = msSince(t);
                if (done != competitions::ExportErgebnis::Geschrieben) {
                    std::fprintf(stderr, "export failed\n");
                    return 1;
                }
                QFile file(target);
                if (!file.open(QIODevice::ReadOnly))
                    return 1;
                const QByteArray bytes = file.readAll();
                const double write = rawWrite(copy, bytes);
                const double read = rawRead(raw, entries ? kEntriesSql : kResultsSql);
                const double readWrite = read < 0 ? -1 : read + rawWrite(copy, bytes);
                if (write <= 0 || readWrite <= 0) {
                    std::fprintf(stderr, "raw baseline failed\n");
                    return 1;
                }
                f.ours.push_back(ours);
                f.write.push_back(write);
                f.readWrite.push_back(readWrite);
                f.bytes = bytes.size();
                if (!split(db, entries, resultsForm.chosen(), f)) {
                    std::fprintf(stderr, "export steps failed\n");
                    return 1;
                }
            }
        }
        sqlite3_close(raw);
        print("entries file", n, e);
        print("result sheet", n, r);
        growth.push_back({n, bench::median(e.ours), bench::median(r.ours)});
    }
    for (size_t i = 1; i < growth.size(); ++i)
        std::printf("growth %d -> %d entries (x%.1f): entries file x%.2f, result sheet x%.2f\n",
                    growth[i - 1].n, growth[i].n, double(growth[i].n) / growth[i - 1].n,
                    growth[i].entries / growth[i - 1].entries, growth[i].results / growth[i - 1].results);
    return 0;
}
