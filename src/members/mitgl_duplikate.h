// The duplicate test of a newly entered member: Soundex keys of the surname and the first name
// (`dup_fname`, `dup_vname` of `mitgl`) together with the birth date name a member who is already
// stored.
#pragma once

#include "engine/Database.h"
#include "engine/Date.h"

#include <QString>

#include <cstdint>

namespace members {

class mitgl_duplikate {
public:
    // The American Soundex code (first letter and three digits) of the trimmed text, after Ä, Ö, Ü
    // became A, O, U and ß became SS; any other letter outside A to Z is dropped. "" for a text
    // without such letters.
    static QString dup_key(const QString& text);

    // The `mid` of the first stored member whose two keys and birth date equal these, else 0.
    // Equal keys with both birth dates empty count as equal.
    static int64_t dup_mitglied(engine::Database& db, const QString& dupFname, const QString& dupVname,
                                const engine::Date& geboren);
};

} // namespace members
