// Layouts of the competition tables: entries with results, evaluation rows, the competition
// configuration and the venues of the older model.
#include "datastore/tables_family.h"

namespace datastore::detail {

using namespace engine;

namespace {

constexpr auto MACHINE = Collation::Machine;
constexpr auto UNIQWT = Collation::Uniqwt;
constexpr auto CANDIDATE = TagKind::Candidate;
constexpr auto PRIMARY = TagKind::Primary;
// Passed as the helpers' nullable argument, which is why the constant is false; fields declared
// without it may hold null.
constexpr bool NOT_NULL = false;

// Announced results (`erge_mldg` and its siblings) have no decimals, while the achieved ones
// (`erge_wk` and so on) are currency fields: 385.4 keeps its fraction only in the latter. The
// results, the assigned day and the venue fields allow null, so an entry can be stored before they
// are known; the checks and flags marked NOT_NULL need a value from the start.
TableDef wkmeldg() {
    // The entries export writes every field in this order and under these names.
    return {"wkmeldg",
            {C("mldgid", 16, NOT_NULL),
             C("mkqnr", 12, NOT_NULL),
             C("mldg_ve", 4, NOT_NULL),
             C("mldg_ab_ve", 4, NOT_NULL),
             C("mldg_wkj", 4, NOT_NULL),
             D("mldg_wkt", NOT_NULL),
             D("mldg_dat", NOT_NULL),
             I("ebene", NOT_NULL),
             C("fname", 45, NOT_NULL),
             C("vname", 30, NOT_NULL),
             D("abmldg_dat"),
             C("abmldg_grd", 254),
             L("abmldg", NOT_NULL),
             L("mldg_valid", NOT_NULL),
             L("mldg_chk1", NOT_NULL),
             L("mldg_chk2", NOT_NULL),
             L("mldg_chk3", NOT_NULL),
             L("mldg_chk4", NOT_NULL),
             L("mldg_chk5", NOT_NULL),
             L("mldg_chk6", NOT_NULL),
             L("man_chk", NOT_NULL),
             C("dz_mldg", 4, NOT_NULL),
             C("dzak_mldg", 6, NOT_NULL),
             C("ak_mldg", 2, NOT_NULL),
             L("man_mldg"),
             C("st_venr", 4, NOT_NULL),
             I("man_nr"),
             N("erge_mldg", 6, 0),
             N("ergm_mldg", 6, 0),
             N("ergf_mldg", 6, 0),
             N("ergs_mldg", 6, 0),
             C("dzak_st_e", 6),
             C("dzak_st_m", 6),
             L("st_valid"),
             C("dzak_wa_e", 6),
             C("dzak_wa_m", 6),
             L("fin_valid"),
             L("zulass_wk"),
             L("teiln_wk"),
             L("man_valid"),
             L("weitergabe"),
             D("tag_wk"),
             Y("erge_wk"),
             Y("ergm_wk"),
             Y("ergf_wk"),
             Y("ergs_wk"),
             C("wktagid", 29),
             C("wkbid", 10),
             C("wkstand", 15),
             L("mehrfach", NOT_NULL),
             L("belegung", NOT_NULL),
             L("durchl", NOT_NULL)},
            {tag("mldgid", MACHINE, CANDIDATE), tag("mkqnr"), tag("fname", UNIQWT), tag("vname", UNIQWT),
             tag("st_venr"), tag("wkbid"), tag("dz_mldg"), tag("ak_mldg")}};
}

// Widths of `mkqnr`, `dz` and `ak` equal those in `wkmeldg` and should change together. The `dzak`
// fields have 6 characters, just enough for a `dz` of 4 and an `ak` of 2. Results and places allow
// null, unlike the fields that identify the row.
TableDef wkausw() {
    return {"wkausw",
            {C("auswid", 18, NOT_NULL), C("mkqnr", 12, NOT_NULL), C("venr", 4, NOT_NULL),
             C("wkjahr", 4, NOT_NULL), C("dz", 4, NOT_NULL), C("ak", 2, NOT_NULL), C("dzak_e", 6, NOT_NULL),
             C("dzak_m", 6, NOT_NULL), I("man_nr"), Y("ergebnis_e"), Y("ergebnis_m"), I("platz_e"),
             I("platz_m")},
            {tag("auswid", MACHINE, CANDIDATE), tag("mkqnr"), tag("venr"), tag("dz"), tag("ak")}};
}

// The only layout here with a primary tag; the others that have a key use a candidate tag.
TableDef konfig() {
    // Rows are copied by column name from the competition configuration database.
    return {"konfig",
            {C("zedkl", 5), C("zedz", 3), C("zekl", 2), C("zeklwe", 2), C("zeklwm", 2), D("zemdatum"),
             D("zedzeit"), I("zeserv"), I("zeszsv"), I("zeszsf"), I("zeserf"), I("zeze"), L("zelastee"),
             I("zezm"), L("zelastem"), L("zeow")},
            {tag("zedkl", MACHINE, PRIMARY)}};
}

// Without a tag there is no key: the layout accepts several rows for one `ve`, and a search by
// `ve` has no index to use. The town is not stored as text; there is only the number in `plzid`.
TableDef wkort() {
    return {
        "wkort",
        {C("ve", 4), C("bez", 100), C("str", 30), I("plzid"), C("fax", 20), C("mail", 50), C("telefon", 50)},
        {}};
}

} // namespace

// The order of this list is the order callers receive; each call builds the layouts anew.
std::vector<TableDef> competition_tables() {
    return {wkmeldg(), wkausw(), konfig(), wkort()};
}

} // namespace datastore::detail
