/*
 * Keeps the fixed list of destination tables and the columns the import takes for each. The list
 * is built on the first call of import_tables() and shared from then on; import_table() searches
 * that same list, so both give access to the same entries.
 */
#include "exchange/import_tables.h"

namespace exchange {

namespace {

// The order of the entries is part of the contract in the header. Table names must stay unique,
// because import_table stops at the first match.
std::vector<ImportTable> build() {
    // Splits at each single blank: "plz plzort la" gives three names. A double blank would add an
    // empty name, and a literal continued on the next line needs its trailing blank, or two names
    // would merge. UTF-8 matters for "straße".
    auto cols = [](const char* list) { return QString::fromUtf8(list).split(u' '); };
    return {
        {"plz", cols("plz plzort la")},
        {"erlwaffg", cols("regel disz aug aog miterl kennung")},
        {"ak",
         cols("ak ake ake1 ake2 akbez akzus akkurz akgesch akog akug akhg akm akw akb akent akgrp akbogen "
              "akprim")},
        {"akhg", cols("akhg akhgbez akhgog akhgug")},
        {"as", cols("as asbez asog asug")},
        {"blz", cols("blz bank")},
        {"dz", cols("dz dzbez dzzus dzkurz dzkenn dzeh dzpass dzwk")},
        {"eh", cols("eh ehbez vb ehjahr ehukbez")},
        {"la", cols("la labez")},
        {"li", cols("li libez")},
        {"lidz", cols("lidz lidzbez li")},
        {"vb", cols("vb vbbez")},
        {"telbez", cols("id bezeichn")},
        {"sk", cols("sk skbez sb")},
        {"sb", cols("sb sbbez")},
        {"org", cols("orgebene bez")},
        {"fkt", cols("fkt bez orgebene mfzuord lv_mldg")},
        {"mitglak", cols("mkqnr akprim hauptak wahlak dateintr datwahl hinweis")},
        {"mitgldz", cols("mkqnr venr dz vnameext dzpass dzwk dzfreigabe werttyp")},
        {"mitglve", cols("mkqnr venr eindat ausdat status stve mibuch")},
        {"mitglwk",
         cols("mkqnr passnr freigabe wkpass klassenent startber passdat passguelt passstatus behindert "
              "akwahl_j wk_start wk_start_j wk_fern a_start_be a_start_ak wk_liga wk_aktiv freigabenr "
              "soerlkk soerlkkab soerlkkbis soerl soerlab soerlbis")},
        {"lvve",
         cols("venr kurzbez1 kurzbez2 langbez anrede titel fname vname zusatz1 zusatz2 straße land plz ort "
              "fax email bsbnr telefon vereinsort sk sb internet")},
        {"ve",
         cols("venr kurzbez1 kurzbez2 langbez anrede titel vname fname zusatz1 zusatz2 straße land plz ort "
              "fax email gruend1 gruend2 bsbnr kontoname kontonr blz bank bankeinz landkreis eintrag gericht "
              "gemeinntz freistdat sk sb bogenabt eigenst telefon vereinsort veap aendat sonstig absender "
              "internet")},
        {"mitgltel", cols("mkqnr telbez_id tel_email vermerk adr_id venr")},
        {"mitgl",
         cols("mkqnr anrede fname vname straße land plz ort zusatz1 zusatz2 geboren geschlecht aendat "
              "nation eintrdsb eintrzorv titel austritt status gebort dup_fname dup_vname")},
        {"mitgleh", cols("mkqnr eh ehjahr erfdat")},
        {"mitglfkt", cols("venr fkt mkqnr vondat bisdat orgebene aktiv")},
        {"mitglli", cols("venr mkqnr li lidz wkjahr eintragdat")},
    };
}

} // namespace

const std::vector<ImportTable>& import_tables() {
    // Initialised once and constant afterwards, so references and the pointers from import_table
    // stay valid until the program ends.
    static const std::vector<ImportTable> tables = build();
    return tables;
}

// Compares exactly, including case: "plz" is found, "PLZ" gives nullptr. The entry belongs to the
// shared list and must not be deleted.
const ImportTable* import_table(const QString& dtable) {
    for (const ImportTable& t : import_tables())
        if (t.dtable == dtable)
            return &t;
    return nullptr;
}

} // namespace exchange
