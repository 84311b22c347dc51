// Layouts of the dues and bookkeeping tables: member postings, dues rates, the A and C records of
// the direct-debit runs, the cash-book journal, the chart of accounts, VAT rates, finance settings.
#include "datastore/tables_family.h"

namespace datastore::detail {

using namespace engine;

namespace {

constexpr auto MACHINE = Collation::Machine;
constexpr auto CANDIDATE = TagKind::Candidate;
constexpr bool NOT_NULL = false;

// Until that update has run, statements must not name `fuer_mid`, and reading one member's
// postings has no index on `mid`. `id` numbers the rows, but no tag makes it a key.
TableDef mitglbu() {
    // Created without an index; the structure update at start adds `fuer_mid` and the tag `mid`.
    return {"mitglbu",
            {IAuto("id"), I("buchjahr"), I("buchmonat"), D("buchdat"), D("solldat"), Y("betrag_s"),
             Y("betrag_h"), C("betragsart", 50), D("zahldat"), C("buchtext", 50), L("offen"), L("einzug"),
             I("konto"), I("gkonto"), I("mid"), L("stoplast"), C("fuer_mitgl", 60), I("aus_feld")},
            {}};
}

// The key is `id`, not `bid`, so this layout does not stop two rows from sharing a `bid`. An
// insert may leave out `betrag`, which then becomes 0; `bid` and `bezeichn` have no such default
// and must be given.
TableDef beitrag() {
    return {
        "beitrag",
        {IAuto("id"), I("bid", NOT_NULL), C("bezeichn", 50, NOT_NULL), withDefault(Y("betrag", NOT_NULL), 0)},
        {tag("id", MACHINE, CANDIDATE)}};
}

// Bank codes, account numbers and the date are text of fixed width, so leading zeros survive:
// "01234567" would shrink to 1234567 in a number field.
TableDef a_satz() {
    return {"a_satz",
            {IAuto("id"), C("a_lang", 4), C("a_art", 1), C("a_kz", 2), C("a_blz_hb", 8), C("a_empf", 27),
             C("a_datum", 6), C("a_kto_hb", 10), C("a_refnr", 10), C("a_wkz", 1)},
            {tag("id", MACHINE, CANDIDATE)}};
}

// `a_id` is a plain integer without a tag, so collecting the rows of one `a_id` has no index to
// use. From `f_24` to `f_31` the widths alternate between 2 and 27, four pairs whose longer part
// is as wide as `c_verw_1`.
TableDef c_satz() {
    return {"c_satz",
            {IAuto("id"),        I("a_id"),          I("mid"),          C("c_lang", 4),
             C("c_art", 1),      C("c_blz_hb", 8),   C("c_blz_za", 8),  C("c_kto_za", 10),
             C("c_zahlart", 5),  C("c_betr_dm", 11), C("c_kto_hb", 10), C("c_betr_eur", 11),
             C("c_name_za", 27), C("c_empf", 27),    C("c_verw_1", 27), C("c_verw_2", 27),
             C("c_wkz", 1),      C("c_teil2", 4),    C("f_18", 2),      C("f_19", 2),
             C("f_21", 2),       C("f_22", 27),      C("f_23", 11),     C("f_24", 2),
             C("f_25", 27),      C("f_26", 2),       C("f_27", 27),     C("f_28", 2),
             C("f_29", 27),      C("f_30", 2),       C("f_31", 27),     C("f_32", 12)},
            {tag("id", MACHINE, CANDIDATE)}};
}

// `konto` and `gkonto` carry ordinary tags, since many postings may name the same account.
// `buchjahr` and `buchmonat` are stored separately, so changing `buchdat` does not move them.
TableDef buchung() {
    // The structure update at start adds `st_id`.
    return {"buchung",
            {IAuto("id"), I("gkonto"), I("konto"), I("buchjahr"), I("buchmonat"), D("buchdat"), D("belegdat"),
             I("belegnr"), I("buchtyp"), C("buchtext", 50), Y("stsatz"), Y("stbetrag"), Y("betrag"),
             C("buchart", 1), C("steuerart", 15)},
            {tag("id", MACHINE, CANDIDATE), tag("konto"), tag("gkonto")}};
}

// `kontonr` is indexed for lookup but is not the key; the layout itself does not refuse a second
// row with the same number.
TableDef konten() {
    return {"konten",
            {IAuto("id"), I("kontonr"), C("kontobez", 50), C("kontoart", 1), C("steuerart", 15)},
            {tag("id", MACHINE, CANDIDATE), tag("kontonr")}};
}

TableDef steuer() {
    return {
        "steuer", {IAuto("id"), Y("steuer_v"), Y("steuer_e"), D("abdat")}, {tag("id", MACHINE, CANDIDATE)}};
}

TableDef feinst() {
    return {"feinst", {IAuto("id"), I("buchjahr"), I("fibutyp")}, {tag("id", MACHINE, CANDIDATE)}};
}

} // namespace

std::vector<TableDef> dues_tables() {
    return {mitglbu(), beitrag(), a_satz(), c_satz(), buchung(), konten(), steuer(), feinst()};
}

} // namespace datastore::detail
