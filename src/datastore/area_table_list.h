// The area tables in the order in which make_db creates them, as an X-macro list of
// X(UPPER, lower): the name of the creation procedure MakeTable_<UPPER> and the catalogue name.
// One list serves the catalogue's order and the registry of creation procedures.
#pragma once

// Each entry expands to X(UPPER, lower) with nothing in between, so the macro passed in must
// supply its own separators: area_schema.cpp passes one that turns X(ABT, abt) into
// QStringLiteral("abt") and a comma. The lower name must match the layout's name exactly,
// including case. Each layout needs one entry here and each entry one layout, otherwise build() in
// area_schema.cpp aborts the program. Moving a line changes the order of area_tables(). Every line
// but the last needs its closing backslash, and a // comment inside the list would swallow the
// entries after it.
#define VARENO_AREA_TABLE_LIST(X)                                                                            \
    X(WKMELDG, wkmeldg)                                                                                      \
    X(A_SATZ, a_satz)                                                                                        \
    X(ABT, abt)                                                                                              \
    X(ADR, adr)                                                                                              \
    X(AK, ak)                                                                                                \
    X(AKHG, akhg)                                                                                            \
    X(AS, as)                                                                                                \
    X(BLZ, blz)                                                                                              \
    X(C_SATZ, c_satz)                                                                                        \
    X(DZ, dz)                                                                                                \
    X(WKORT, wkort)                                                                                          \
    X(WA, wa)                                                                                                \
    X(EH, eh)                                                                                                \
    X(FKT, fkt)                                                                                              \
    X(GRP, grp)                                                                                              \
    X(LA, la)                                                                                                \
    X(LI, li)                                                                                                \
    X(LIDZ, lidz)                                                                                            \
    X(LVVE, lvve)                                                                                            \
    X(MITGL, mitgl)                                                                                          \
    X(MITGLBU, mitglbu)                                                                                      \
    X(MITGLDZ, mitgldz)                                                                                      \
    X(MITGLEH, mitgleh)                                                                                      \
    X(MITGLFKT, mitglfkt)                                                                                    \
    X(MITGLLI, mitglli)                                                                                      \
    X(MITGLLL, mitglll)                                                                                      \
    X(MITGLTEL, mitgltel)                                                                                    \
    X(MITGLVE, mitglve)                                                                                      \
    X(MITGLWK, mitglwk)                                                                                      \
    X(MITGLAK, mitglak)                                                                                      \
    X(MLDG, mldg)                                                                                            \
    X(ORDER, order)                                                                                          \
    X(ORG, org)                                                                                              \
    X(PLZ, plz)                                                                                              \
    X(SB, sb)                                                                                                \
    X(SK, sk)                                                                                                \
    X(STATUS, status)                                                                                        \
    X(TBL_DEF, tbl_def)                                                                                      \
    X(TELBEZ, telbez)                                                                                        \
    X(UEB, ueb)                                                                                              \
    X(VB, vb)                                                                                                \
    X(VE, ve)                                                                                                \
    X(WBK, wbk)                                                                                              \
    X(WBKEINTR, wbkeintr)                                                                                    \
    X(KONFIG, konfig)                                                                                        \
    X(BEITRAG, beitrag)                                                                                      \
    X(FEINST, feinst)                                                                                        \
    X(BUCHUNG, buchung)                                                                                      \
    X(KONTEN, konten)                                                                                        \
    X(STEUER, steuer)                                                                                        \
    X(WKAUSW, wkausw)                                                                                        \
    X(ERLWAFFG, erlwaffg)                                                                                    \
    X(MITGLBH, mitglbh)
