// The cursors of the dues lists: the amounts overview `curBetrag`, the payer list `curZahler` and
// the open items `vop_beitrag`. They only read.
#pragma once

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Date.h"

#include <QStringList>

#include <optional>

namespace dues {

// Which members the overview lists, besides the leaving condition.
enum class BetragWahl { Bankabbucher = 1, Barzahler = 2, Beitragsfrei = 3, Alle = 4 };
enum class BetragSort { Geburtsjahr, Beitrag, Name };

// The captions Bez1 … Bez5 of the overview: without MV.INI "Betrag1" … "Betrag5"; otherwise the
// stored caption with every blank as "_", and "Betrag<n>" where the value is empty.
QStringList betragUebCaptions();

struct BetragUebRun {
    BetragWahl wahl = BetragWahl::Alle;
    engine::Date austritt; // members who left before it are left out
    BetragSort sort = BetragSort::Name;
    bool descending = false;
    int currentYear = 0; // Alter = currentYear - the year of geboren
};
engine::Result<engine::Cursor*> openCurBetrag(engine::DataSession& session, const BetragUebRun& run);

// Every member, leavers included, by mid, with the names of his payer.
engine::Result<engine::Cursor*> openCurZahler(engine::DataSession& session);

// Open postings whose payer exists: of one booking year, or (nullopt) of every year up to
// `currentYear`; by name (fname, vname) or by kind.
engine::Result<engine::Cursor*> openVopBeitrag(engine::DataSession& session, std::optional<int> buchjahr,
                                               int currentYear, bool byKind, bool descending);

} // namespace dues
