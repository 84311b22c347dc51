// Layouts of the reference tables of the sport and of general use, plus the two service tables
// `order` (saved sort orders) and `tbl_def` (field documentation).
#include "datastore/tables_family.h"

namespace datastore::detail {

using namespace engine;

namespace {

// Builds the layouts of the lookup tables and the two service tables, one TableDef per builder,
// and hands them out as one list through reference_tables(). Most lookups have a candidate or
// primary key on their code, which the member tables store in a column of the same name and width.
// A change of such a code's width therefore has to be made on both sides.
constexpr auto MACHINE = Collation::Machine;
constexpr auto CANDIDATE = TagKind::Candidate;
constexpr auto PRIMARY = TagKind::Primary;

// The unique key is the five-character akprim, which mitglak stores. The two-character ak has an
// ordinary tag, so the same ak may occur in several rows and does not identify one.
TableDef ak() {
    return {"ak",
            {C("ak", 2), C("ake", 2), C("ake1", 2), C("ake2", 2), C("akbez", 40), C("akzus", 10),
             C("akkurz", 10), C("akgesch", 1), I("akog"), I("akug"), I("akhg"), L("akm"), L("akw"), L("akb"),
             L("akent"), C("akgrp", 1), C("akbogen", 1), C("akprim", 5)},
            {tag("akprim", MACHINE, CANDIDATE), tag("ak"), tag("akhg")}};
}

TableDef akhg() {
    return {
        "akhg", {I("akhg"), C("akhgbez", 15), I("akhgug"), I("akhgog")}, {tag("akhg", MACHINE, CANDIDATE)}};
}

// The table name is an SQL keyword, as is that of `order` below; statements that name either must
// quote it.
TableDef as() {
    return {"as", {I("as"), I("asug"), I("asog"), C("asbez", 50)}, {tag("as", MACHINE, CANDIDATE)}};
}

TableDef dz() {
    return {"dz",
            {C("dz", 10), C("dzbez", 40), C("dzzus", 10), C("dzkurz", 10), C("dzkenn", 1), C("dzeh", 10),
             L("dzpass"), L("dzwk")},
            {tag("dz", MACHINE, PRIMARY)}};
}

TableDef li() {
    return {"li", {I("li"), C("libez", 50)}, {tag("li", MACHINE, CANDIDATE)}};
}

// Several rows may share one li; the ordinary tag on it finds them.
TableDef lidz() {
    return {"lidz", {I("lidz"), C("lidzbez", 50), I("li")}, {tag("lidz", MACHINE, CANDIDATE), tag("li")}};
}

TableDef la() {
    return {"la", {C("la", 3), C("labez", 50)}, {tag("la", MACHINE, CANDIDATE)}};
}

// Neither tag is unique, since one postal code can cover several places and one place can have
// several codes. A lookup by plz must expect more than one row.
TableDef plz() {
    return {"plz",
            {IAuto("plzid"), C("plz", 5), C("plzort", 50), C("plzbereich", 50), C("la", 3)},
            {tag("plz"), tag("plzort")}};
}

TableDef blz() {
    return {"blz", {C("blz", 8), C("bank", 30)}, {tag("blz", MACHINE, CANDIDATE), tag("bank")}};
}

TableDef telbez() {
    // `id` is numbered when the rows are loaded, not by the store.
    return {"telbez", {I("id"), C("bezeichn", 20)}, {tag("id", MACHINE, CANDIDATE)}};
}

TableDef status() {
    // The name comes before the key in this table.
    return {"status", {C("statusbez", 30), IAuto("status")}, {tag("status", MACHINE, CANDIDATE)}};
}

// fkt_org groups the rows by orgebene and then by number. Setting fkt to four places keeps number
// order within a text key: 9 comes before 12, which plain text would reverse.
TableDef fkt() {
    return {"fkt",
            {I("fkt"), C("bez", 30), C("orgebene", 4), L("mfzuord"), L("lv_mldg")},
            {tag("fkt", MACHINE, CANDIDATE), tag("fkt_org", {trimmed("orgebene"), digits("fkt", 4)})}};
}

TableDef eh() {
    return {"eh",
            {I("eh"), C("ehbez", 50), C("vb", 50), I("ehjahr"), C("ehukbez", 50)},
            {tag("eh", MACHINE, CANDIDATE)}};
}

TableDef erlwaffg() {
    return {"erlwaffg",
            {IAuto("id"), C("regel", 50), C("disz", 100), I("aug"), I("aog"), L("miterl"), I("kennung")},
            {tag("id", MACHINE, CANDIDATE)}};
}

// Has no tags, so the empty list is deliberate and a search reads the rows in sequence. The same
// goes for tbl_def.
TableDef order() {
    return {"order", {C("calias", 50), C("ctag", 10)}, {}};
}

// Table and column names have ten characters here; plzbereich just fits, a longer name does not.
TableDef tbl_def() {
    return {"tbl_def",
            {C("tbl_name", 10), C("f_name", 10), C("f_typ", 10), I("f_len"), I("f_dec"), C("f_com", 100)},
            {}};
}

} // namespace

std::vector<TableDef> reference_tables() {
    return {ak(),  akhg(),   as(),     dz(),  li(), lidz(),     la(),    plz(),
            blz(), telbez(), status(), fkt(), eh(), erlwaffg(), order(), tbl_def()};
}

} // namespace datastore::detail
