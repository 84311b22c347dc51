// The captions of the five extra amounts of a member: MV.INI beside the open area's database,
// section [MitglBetragLabel], keys Betrag_1 … Betrag_5 (at most 99 characters read). A missing
// file, key or value gives the default caption "Betrag 1" … "Betrag 5".
#pragma once

#include <QStringList>

namespace dues {

// Five captions, extra amount 1 first.
QStringList betragLabels();

} // namespace dues
