/*
 * Answers which sort fields a pool and list type offer by filtering one constant table and sorting
 * the matches by caption. Entries without a list type add to the entries for a specific type
 * instead of being replaced by them. The table is built once and only read afterwards; callers get
 * their own copy of the fields.
 */
#include "lists/sort_fields.h"

#include <algorithm>

namespace lists {

namespace {

struct Entry {
    const char* pool;
    // Such an entry also matches a list type that has no entry of its own: for pool "Mitglieder"
    // an unknown type still yields Familienname and Vorname, while "Ligaschützen" offers nothing
    // outside "Kurzliste".
    const char* type; // nullptr: every list type of the pool
    std::vector<SortField> fields;
};

// A key belongs to its pool and cannot be carried over by caption: Familienname is "fname" for
// Mitglieder, "mitgl.fname" for Mitgliedschaften and "FName" for Mitgliedsjahre. The local static
// is filled on the first call, and the returned reference stays valid until the program ends.
const std::vector<Entry>& table() {
    static const std::vector<Entry> all = {
        {"Mitglieder", nullptr, {{"Familienname", "fname"}, {"Vorname", "vname"}}},
        {"Mitglieder",
         "Kurzliste",
         {{"Geburtsdatum", "geboren"},
          {"Geschlecht", "geschlecht"},
          {"Eintrittsdatum", "Eintritt"},
          {"Nationalität", "Nation"},
          {"Mitgliederstati", "status"}}},
        {"Mitglieder",
         "Adressliste",
         {{"Zusatz 1", "zusatz1"},
          {"Zusatz 2", "zusatz2"},
          {"Postleitzahl", "plz"},
          {"Ort", "ort"},
          {"Mitgliederstati", "status"}}},
        {"Mitglieder",
         "Geburtstagsliste",
         {{"Geburtsdatum", "geboren"},
          {"Geburtsmonat", "migebmo"},
          {"Geburtstag", "migebday"},
          {"Alter", "alter"}}},
        {"Mitglieder",
         "Telefonliste",
         {{"Geburtsdatum", "geboren"},
          {"Geschlecht", "geschlecht"},
          {"Nationalität", "Nation"},
          {"Zusatz 1", "zusatz1"},
          {"Zusatz 2", "zusatz2"},
          {"Postleitzahl", "plz"},
          {"Ort", "ort"},
          {"Mitgliederstati", "status"}}},
        {"Funktionsträger",
         nullptr,
         {{"Bereich / Organisation", "mitglfkt.orgebene"},
          {"Funktion", "mitglfkt.fkt"},
          {"Verein", "mitglfkt.venr"},
          {"Bezirk", "lvve.sb"},
          {"Kreis", "lvve.sk"}}},
        {"Funktionsträger",
         "Adressliste",
         {{"Zusatz 1", "mitgl.zusatz1"},
          {"Zusatz 2", "mitgl.zusatz2"},
          {"Postleitzahl", "mitgl.plz"},
          {"Ort", "mitgl.ort"}}},
        {"Funktionsträger",
         "Geburtstagsliste",
         {{"Geburtsdatum", "mitgl.geboren"},
          {"Geburtsmonat", "migebmo"},
          {"Geburtstag", "migebday"},
          {"Alter", "alter"}}},
        {"Ligaschützen",
         "Kurzliste",
         {{"Disziplin", "mitglli.lidz"}, {"Liga", "mitglli.li"}, {"Verein", "mitglli.venr"}}},
        {"Mitgliederehrungen",
         "Kurzliste",
         {{"Familienname", "mitgl.fname"},
          {"Vorname", "mitgl.vname"},
          {"Ehrung", "mitgleh.eh"},
          {"Verband", "vb"},
          {"Ehrungsjahr", "mitgleh.ehjahr"}}},
        {"Mitgliedschaften",
         "Kurzliste",
         {{"Familienname", "mitgl.fname"},
          {"Vorname", "mitgl.vname"},
          {"Verein", "mitglve.venr"},
          {"Bezirk", "sb"},
          {"Kreis", "sk"}}},
        {"Wettkampfdaten",
         "Kurzliste",
         {{"Familienname", "mitgl.fname"},
          {"Vorname", "mitgl.vname"},
          {"Verein", "mitglve.venr"},
          {"Bezirk", "sb"},
          {"Kreis", "sk"}}},
        {"Startberechtigungen",
         "Kurzliste",
         {{"Familienname", "mitgl.fname"},
          {"Vorname", "mitgl.vname"},
          {"Verein", "mitgldz.venr"},
          {"Bezirk", "sb"},
          {"Kreis", "sk"},
          {"Disziplin", "mitgldz.dz"}}},
        {"Mitgliedsjahre",
         "Kurzliste",
         {{"Jahre im Verein", "JahreVE"},
          {"Jahre im DSB", "JahreDSB"},
          {"Jahre im ZORV", "JahreZORV"},
          {"Familienname", "FName"},
          {"Vorname", "VName"}}},
    };
    return all;
}

} // namespace

std::vector<SortField> sort_fields(const QString& pool, const QString& listType) {
    // The pool name is trimmed, but the list type must match exactly; both comparisons are
    // case-sensitive.
    const QString p = pool.trimmed();
    std::vector<SortField> out;
    // The table's names hold umlauts, so they are decoded as UTF-8 before comparing. Mitglieder
    // with Kurzliste collects two general and five specific fields, seven in all.
    for (const Entry& e : table())
        if (p == QString::fromUtf8(e.pool) && (!e.type || listType == QString::fromUtf8(e.type)))
            out.insert(out.end(), e.fields.begin(), e.fields.end());
    // Locale-aware order places umlauts by the user's language instead of by code point. Being
    // stable, the sort keeps table order for captions that compare equal.
    std::stable_sort(out.begin(), out.end(), [](const SortField& a, const SortField& b) {
        return a.caption.localeAwareCompare(b.caption) < 0;
    });
    return out;
}

} // namespace lists
