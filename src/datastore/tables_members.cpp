// Layouts of the member table, its sub-tables, the association reports and the firearm cards.
#include "datastore/tables_family.h"

namespace datastore::detail {

using namespace engine;

namespace {

// Builds the layouts of the member family: each builder returns one TableDef made of a table name,
// its columns in order and its tags, and member_tables() collects them into one list. Two keys tie
// the rows together: the integer mid, carried by mitglll, mldg and wa, and the twelve-character
// mkqnr, carried by the other sub-tables of mitgl. A tag given by name alone covers the column of
// that name; combined or shortened keys list their parts. The builders share no state beyond the
// constants below, so every call yields fresh definitions.
constexpr auto MACHINE = Collation::Machine;
constexpr auto UNIQWT = Collation::Uniqwt;
constexpr auto REGULAR = TagKind::Regular;
constexpr auto CANDIDATE = TagKind::Candidate;
constexpr auto PRIMARY = TagKind::Primary;
// Fills the last argument of the column helpers. The value is false because that argument says
// whether the column may be null.
constexpr bool NOT_NULL = false;

// mid is the candidate key here; mkqnr has an ordinary tag, although most sub-tables refer to it.
// zahler holds the mid of the paying member, and openCurZahler() treats values of 0 or less as no
// payer. The name tags use UNIQWT, the collation by which the dues lists sort fname. wizard_2
// takes 40 of the 45 characters of fname, so names that differ only in the last five share a key.
TableDef mitgl() {
    return {"mitgl",
            {IAuto("mid"),     C("mnr", 12),     C("mkqnr", 12),   C("anrede", 15),    C("fname", 45),
             C("vname", 30),   C("straße", 35),  C("land", 3),     C("plz", 5),        C("ort", 30),
             C("zusatz1", 30), C("zusatz2", 30), D("geboren"),     C("geschlecht", 1), D("aendat"),
             C("nation", 3),   D("eintritt"),    D("eintrdsb"),    D("eintrzorv"),     C("titel", 30),
             D("austritt"),    L("bankeinzug"),  C("kontonr", 12), C("blz", 8),        I("beitragid"),
             D("einzdat"),     Y("beitrag"),     Y("betrag1"),     Y("betrag2"),       Y("betrag3"),
             Y("betrag4"),     Y("betrag5"),     D("einzdat1"),    D("einzdat2"),      D("einzdat3"),
             D("einzdat4"),    D("einzdat5"),    Y("betragges"),   C("bankinh", 50),   I("zahler"),
             I("status"),      C("gebort", 45),  C("text1", 50),   C("text2", 50),     C("text3", 50),
             Y("zahl1"),       Y("zahl2"),       Y("zahl3"),       L("markiert"),      M("sonstiges"),
             L("mitgl_buch"),  L("wk_pass"),     D("erfdat"),      C("dup_fname", 4),  C("dup_vname", 4),
             I("abt_id")},
            {tag("mkqnr"), tag("fname", UNIQWT), tag("geboren"), tag("vname", UNIQWT),
             tag("fname_vnam", {part("fname"), part("vname")}, UNIQWT), tag("zahler"),
             tag("wizard_2", {left("fname", 40)}, UNIQWT), tag("mid", MACHINE, CANDIDATE)}};
}

// venrmnr joins venr and mkqnr, club first, so the entries of one club lie together. It is
// declared regular, not candidate: the layout itself does not keep a pair of club and member from
// occurring twice.
TableDef mitglve() {
    return {"mitglve",
            {C("mkqnr", 12), C("venr", 4), D("eindat"), D("ausdat"), C("status", 1), L("stve"), L("mibuch")},
            {tag("mkqnr"), tag("venr"), tag("venrmnr", {part("venr"), part("mkqnr")}, MACHINE, REGULAR)}};
}

// The candidate tag on mkqnr allows one row per member number, unlike mitglve or mitgldz, where a
// member can have several. Code that adds a row must first look for an existing one.
TableDef mitglwk() {
    return {"mitglwk",
            {C("mkqnr", 12),      C("passnr", 10), D("freigabe"),      L("wkpass"),         L("klassenent"),
             L("startber"),       D("passdat"),    D("passguelt"),     C("passstatus", 1),  L("behindert"),
             N("akwahl_j", 4, 0), L("wk_start"),   C("wk_start_j", 4), L("wk_fern"),        L("a_start_be"),
             L("a_start_ak"),     L("wk_liga"),    L("wk_aktiv"),      C("freigabenr", 12), L("soerlkk"),
             D("soerlkkab"),      D("soerlkkbis"), L("soerl"),         D("soerlab"),        D("soerlbis")},
            {tag("mkqnr", MACHINE, CANDIDATE)}};
}

// venrmkqnrd runs from club to member to dz, 4 + 12 + 10 = 26 characters when the parts are at
// full width. A search by member or by dz alone cannot use its leading part, hence the separate
// tags.
TableDef mitgldz() {
    return {
        "mitgldz",
        {C("mkqnr", 12), C("venr", 4), C("dz", 10), C("vnameext", 30), L("dzpass"), L("dzwk"),
         L("dzfreigabe"), I("werttyp")},
        {tag("mkqnr"), tag("venr"), tag("venrmkqnrd", {part("venr"), part("mkqnr"), part("dz")}), tag("dz")}};
}

// ehjahr is an integer and goes through trimmed() to stand behind the character column mkqnr in
// the key ehrung. No tag is a candidate, so a member may have several rows for the same year.
TableDef mitgleh() {
    return {"mitgleh",
            {C("mkqnr", 12), I("eh"), I("ehjahr"), D("erfdat")},
            {tag("ehrung", {part("mkqnr"), trimmed("ehjahr")}), tag("eh"), tag("mkqnr")}};
}

// None of the three tags is a candidate, so a member can hold the same fkt again over another span
// of vondat and bisdat.
TableDef mitglfkt() {
    return {"mitglfkt",
            {C("venr", 4), I("fkt"), C("mkqnr", 12), D("vondat"), D("bisdat"), C("orgebene", 4), L("aktiv")},
            {tag("mkqnr"), tag("venr"), tag("fkt")}};
}

TableDef mitglli() {
    return {"mitglli",
            {C("mkqnr", 12), C("venr", 4), I("li"), I("lidz"), C("wkjahr", 4), D("eintragdat")},
            {tag("mkqnr")}};
}

// Linked to the member by mid, not by mkqnr as most sub-tables are; a join on the member number
// has to go through mitgl.
TableDef mitglll() {
    return {"mitglll",
            {IAuto("id"), I("mid"), D("datumab"), D("datumbis"), C("memo", 254), L("info")},
            {tag("id", MACHINE, CANDIDATE), tag("mid")}};
}

TableDef mitgltel() {
    return {"mitgltel",
            {IAuto("id"), C("mkqnr", 12), I("telbez_id"), C("tel_email", 100), C("vermerk", 100), I("adr_id"),
             C("venr", 4)},
            {tag("mkqnr"), tag("adr_id"), tag("venr")}};
}

// Whoever inserts a row must supply mkqnr and akprim, which refuse null and have no default.
// hauptak, wahlak and hinweis refuse null too, but fall back to true, false and the placeholder
// text when left out. akprim has the width of the key of the same name in table ak; change both
// together.
TableDef mitglak() {
    return {"mitglak",
            {C("mkqnr", 12, NOT_NULL), C("akprim", 5, NOT_NULL), withDefault(L("hauptak", NOT_NULL), true),
             withDefault(L("wahlak", NOT_NULL), false), D("dateintr"), D("datwahl"),
             withDefault(C("hinweis", 50, NOT_NULL), QString("<Hinweis>"))},
            {tag("mkqnr"), tag("akprim")}};
}

TableDef mitglbh() {
    return {"mitglbh",
            {C("mkqnr", 12, NOT_NULL), C("dzgruppe", 50), C("sagruppe", 30), C("wert", 100, NOT_NULL)},
            {tag("mkqnr")}};
}

// Holds its own copy of the member's name, address and numbers beside mid, so a later change in
// mitgl does not alter a row. Some types differ from mitgl: geboren is text of ten characters
// instead of a date, and mitglbuch and wkpass are two-character texts where mitgl has logical
// columns. Values must be converted when copied.
TableDef mldg() {
    return {"mldg",
            {IAuto("mldg"),     I("mid"),           I("status"),    C("grund", 20), D("erstellt"),
             D("gemeldet"),     C("vermerk", 254),  I("grund_kz"),  C("mnr", 12),   C("fname", 45),
             C("vname", 30),    C("straße", 35),    C("land", 3),   C("plz", 5),    C("ort", 30),
             C("geboren", 10),  C("geschlecht", 1), C("nation", 3), C("mkqnr", 12), C("aktiv", 2),
             C("mitglbuch", 2), C("wkpass", 2)},
            {tag("mid")}};
}

// One twelve-character column, mkqnr_venr, identifies the holder. Its tag has a shorter name than
// the column, so the column is given explicitly as a part.
TableDef wbk() {
    return {"wbk",
            {IAuto("id"), withComment(C("wbknr", 20), "Nummer der WBK"),
             withComment(C("mkqnr_venr", 12), "MitgliedsNr"),
             withComment(M("vertreter"), "Vertreten durch (bei VE)"),
             withComment(C("ausort", 50), "Ausstellungsort"), withComment(D("ausdat"), "Ausstellungsdatum"),
             withComment(M("ausamt"), "Ausstellendes Amt"), withComment(M("amtleintr"), "Amtlicher Eintrag")},
            {tag("id", MACHINE, PRIMARY), tag("mkqvenr", {part("mkqnr_venr")})}};
}

// wbk_id has a tag for reading the entries of one card. lfdnr is in no tag, so the layout neither
// sorts by it nor keeps it unique within a card.
TableDef wbkeintr() {
    return {"wbkeintr",
            {IAuto("id"), I("wbk_id"), I("lfdnr"), C("waffenart", 100), C("munition", 50), D("erwerbbis"),
             C("hersteller", 100), C("herstnr", 30), C("erwerbmun", 50), D("erwerbam"), C("erwerbvon", 100),
             D("abgabeam"), C("abgabean", 100)},
            {tag("id", MACHINE, PRIMARY), tag("wbk_id")}};
}

// wid is a plain integer, not an IAuto column, yet it is a candidate key: the writer has to supply
// an unused number. The same holds for uid in ueb.
TableDef wa() {
    return {"wa",
            {I("wid"), C("wart", 30), C("wmun", 30), C("wmod", 100), D("wanschdat"), I("weigent"), I("mid"),
             I("uid"), C("wherst", 50), D("wabgdat")},
            {tag("wid", MACHINE, CANDIDATE)}};
}

TableDef ueb() {
    return {"ueb",
            {I("uid"), C("uname1", 30), C("uname2", 30), C("ustr", 30), C("uplz", 5), C("uort", 30),
             C("utelefon", 30)},
            {tag("uid", MACHINE, CANDIDATE)}};
}

} // namespace

// The builders have internal linkage, so this list is their one way out: a new layout that is not
// added here never reaches the schema.
std::vector<TableDef> member_tables() {
    return {mitgl(),    mitglve(), mitglwk(), mitgldz(), mitgleh(), mitglfkt(), mitglli(), mitglll(),
            mitgltel(), mitglak(), mitglbh(), mldg(),    wbk(),     wbkeintr(), wa(),      ueb()};
}

} // namespace datastore::detail
