// A small booking year for the evaluation and viewer tests, written by the journal's own writer:
// a carry-forward, income and expense postings with each of the seven tax kinds, a transfer out
// of and one into the cash account, no posting in August and September, a booking of the year
// before, an entry whose account number names no account, and a second account of one number.
//
// Accounts: 1000 Kasse, 1200 Bank (N); 4000 Beiträge (E, USt. voll, and a second "Beiträge alt"
// of the same number), 4100 Spenden (USt. ohne), 4200 Verkauf (USt. ermäßigt), 4300 Zinsen (Ohne);
// 6000 Porto (A, VSt. voll), 6100 Bücher (Ohne), 6200 Material (VSt. ermäßigt), 6300 Gebühren
// (VSt. ohne). Booking year 2024.
#pragma once

#include "dues/fibu_fixture.h"

#include <QStringList>

namespace fibu {

class FibuYearTest : public FibuTest {
protected:
    void SetUp() override;

    // The rows of a cursor from its first, each as the named fields joined by "|" (amounts as
    // "1234,50", texts trimmed).
    static QStringList dump(engine::Cursor* c, const QStringList& fields);
};

} // namespace fibu
