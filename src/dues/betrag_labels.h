// The captions of the five extra amounts of a member: MV.INI beside the open area's database,
// section [MitglBetragLabel], keys Betrag_1 … Betrag_5 (at most 99 characters read). A missing
// file, key or value gives the default caption "Betrag 1" … "Betrag 5".
#pragma once

#include <QStringList>

#include <optional>

namespace dues {

// Five captions, extra amount 1 first.
QStringList betragLabels();

// The five values as MV.INI holds them (empty where a key is missing or empty); nullopt when
// there is no MV.INI beside the open database.
std::optional<QStringList> storedBetragLabels();

} // namespace dues
