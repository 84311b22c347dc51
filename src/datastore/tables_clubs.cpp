// Layouts of the own club, the association's club directory, the association structure
// (federations, districts, circles, organisation levels), the address book and the departments.
#include "datastore/tables_family.h"

namespace datastore::detail {

using namespace engine;

namespace {

constexpr auto MACHINE = Collation::Machine;
constexpr auto CANDIDATE = TagKind::Candidate;

// The fields shared with `lvve` differ in order and width: `vname` precedes `fname` here and
// follows it there, and `telefon` holds 50 characters against 20. Copy between the two by name,
// not by position, and expect long values not to fit.
TableDef ve() {
    return {"ve",
            {C("venr", 4),     C("kurzbez1", 8), C("kurzbez2", 30), C("langbez", 100),  C("anrede", 15),
             C("titel", 30),   C("vname", 30),   C("fname", 45),    C("zusatz1", 30),   C("zusatz2", 30),
             C("straße", 30),  C("land", 3),     C("plz", 5),       C("ort", 30),       C("fax", 20),
             C("email", 50),   C("gruend1", 4),  C("gruend2", 4),   C("bsbnr", 6),      C("kontoname", 50),
             C("kontonr", 12), C("blz", 8),      C("bank", 50),     L("bankeinz"),      C("landkreis", 30),
             L("eintrag"),     C("gericht", 20), L("gemeinntz"),    D("freistdat"),     I("sk"),
             I("sb"),          L("bogenabt"),    L("eigenst"),      C("telefon", 50),   C("vereinsort", 30),
             I("veap"),        D("aendat"),      M("sonstig"),      C("absender", 150), C("internet", 100),
             C("venrdsb", 10)},
            {tag("venr", MACHINE, CANDIDATE)}};
}

TableDef lvve() {
    return {"lvve",
            {C("venr", 4),    C("kurzbez1", 8),   C("kurzbez2", 30), C("langbez", 100),   C("anrede", 15),
             C("titel", 30),  C("fname", 45),     C("vname", 30),    C("zusatz1", 30),    C("zusatz2", 30),
             C("straße", 30), C("land", 3),       C("plz", 5),       C("ort", 30),        C("fax", 20),
             C("email", 50),  C("bsbnr", 6),      C("telefon", 20),  C("vereinsort", 30), I("sk"),
             I("sb"),         C("internet", 100), C("venrdsb", 8)},
            {tag("venr", MACHINE, CANDIDATE)}};
}

// The street is `vbstrasse` here but `straße` in `ve`, `lvve` and `adr`, and the country is `la`,
// not `land`, so address code cannot use one set of names. The three `ap` e-mail fields stand at
// the end, apart from their groups.
TableDef vb() {
    return {"vb",
            {C("vb", 15),         C("vbbez", 50),     C("vbzusatz1", 50),  C("vbzusatz2", 50),
             C("vbstrasse", 50),  C("plz", 5),        C("la", 3),          C("ort", 50),
             C("telefon1", 20),   C("telefon2", 20),  C("fax", 20),        C("fax2", 20),
             C("email", 100),     C("internet", 100), C("ap1_titel", 30),  C("ap1_name", 50),
             C("ap1_durchw", 20), C("ap2_titel", 30), C("ap2_name", 50),   C("ap2_durchw", 20),
             C("ap3_titel", 30),  C("ap3_name", 50),  C("ap3_durchw", 20), C("ap1_email", 100),
             C("ap2_email", 100), C("ap3_email", 100)},
            {tag("vb", MACHINE, CANDIDATE)}};
}

TableDef sb() {
    return {"sb", {I("sb"), C("sbbez", 30)}, {tag("sb", MACHINE, CANDIDATE)}};
}

// `sb` has the name and type of the key of table `sb`, but no link is declared; this layout does
// not refuse a number without a row there.
TableDef sk() {
    return {"sk", {I("sk"), C("skbez", 30), I("sb")}, {tag("sk", MACHINE, CANDIDATE)}};
}

// The key is text, so "1" and "01" are different levels.
TableDef org() {
    return {"org", {C("orgebene", 4), C("bez", 30)}, {tag("orgebene", MACHINE, CANDIDATE)}};
}

// The name widths are the reverse of those in `ve`: 45 for `vname` and 30 for `fname`, so a
// `fname` of 40 characters fits there but not here. The `adresse` tag is built on the trimmed
// value, so entries differing only in padding get the same key. `grp_id` is a plain integer
// because its numbers are assigned in `grp`.
TableDef adr() {
    return {"adr",
            {IAuto("adr_id"), C("adresse", 30), I("grp_id"), C("anrede", 15), C("titel", 30), C("vname", 45),
             C("fname", 30), C("zusatz1", 30), C("zusatz2", 30), C("straße", 45), C("land", 3), C("plz", 5),
             C("ort", 50), C("venr", 4)},
            {tag("adresse", {trimmed("adresse")}), tag("adr_id", MACHINE, CANDIDATE)}};
}

TableDef grp() {
    return {"grp", {IAuto("grp_id"), C("grp_bez", 30)}, {tag("grp_id", MACHINE, CANDIDATE)}};
}

// The field has to be given through part(), since a tag given only a name, as in `grp`, takes that
// name as its field, and there is no field `abt`.
TableDef abt() {
    // The tag is named `abt`, not like its field.
    return {"abt", {IAuto("abt_id"), C("abteilung", 50)}, {tag("abt", {part("abt_id")}, MACHINE, CANDIDATE)}};
}

} // namespace

// The layouts above are local to this file, so a new one takes effect only once it is listed here.
std::vector<TableDef> club_tables() {
    return {ve(), lvve(), vb(), sb(), sk(), org(), adr(), grp(), abt()};
}

} // namespace datastore::detail
