// The twelve menu definitions.
#include "frame/menu_defs.h"

#include <QStringList>

namespace frame::menus {

namespace {

using A = MenuAction;
using E = MenuBarEntry;

// Without a key the entry holds a null QChar, which tells the menu builder to pick a free letter
// of the caption.
E item(const QString& caption, MenuAction action, QChar key = QChar()) {
    return E::item(caption, std::move(action), key);
}
E sep() {
    return E::separator();
}
// `popup` becomes the submenu's object name, the one code uses to address its bars, so renaming it
// breaks such lookups while the caption can change freely.
E sub(const QString& caption, const QString& popup, std::vector<E> entries, QChar key = QChar()) {
    return E::submenu(caption, popup, std::move(entries), key);
}
// A pad that opens a popup has no action of its own; choosing it only drops the menu down.
Pad pad(const QString& caption, QChar key, const QString& popup, std::vector<E> entries) {
    return Pad{caption, key, popup, std::move(entries), A::none()};
}
// The empty popup name is what the builder tests to make a plain action of the bar. Such a pad has
// no bars that could be addressed by number.
Pad actionPad(const QString& caption, QChar key, MenuAction action) {
    return Pad{caption, key, QString(), {}, std::move(action)};
}

// The short helpers from here on fix the procedure name and leave the argument to the menu. The
// number is a code for the called procedure, not the entry's position.
A allgem(int code) {
    return A::call(QStringLiteral("menu_allgem"), {code});
}
A mitgl(int page) {
    return A::call(QStringLiteral("menu_mitgl"), {page});
}
A tbl(int code) {
    return A::call(QStringLiteral("menu_tbl"), {code});
}
A tblPrint(int code) {
    return A::call(QStringLiteral("menu_tbl_print"), {code});
}
// The code is text here, not a number, because mv_txted passes placeholder words such as "PLZ" by
// the same way.
A txted(const QString& form, const QString& code) {
    return A::call(QStringLiteral("m_txted"), {form, code});
}
A wkexp(const QString& form, int code) {
    return A::call(QStringLiteral("m_wkexp"), {form, code});
}
// One definition for the exit entries of mv_main, mv_menu and mv_tabellen, so they all call
// AppQuit with the same argument.
A quit() {
    return A::call(QStringLiteral("AppQuit"), {2});
}
A form(const QString& name, const QVariantList& args = {}) {
    return A::form(name, args);
}

// The popup name "datenbank" occurs in mv_menu too, so a lookup by name and number means whichever
// menu is on the bar at the time: bar 3 is "Beenden" here and a submenu there.
MenuDef mv_main() {
    return {QStringLiteral("mv_main"),
            false,
            {pad("Datenbank", 'D', "datenbank",
                 {item("Bereich bearbeiten...", allgem(4)), sep(), item("Beenden", quit())}),
             actionPad("Hilfe", 'H', allgem(1))},
            {}};
}

// Keys are given where the letter matters and left to the builder elsewhere; the seven pads use D,
// a, B, L, S, E and H, so none clashes. In "datenbank" the separator counts, which makes "Beenden"
// bar 7. The form frmopt can be reached twice, by "Bereich bearbeiten" and by "Optionen". Some
// entries open the same form with another argument, such as frm_beitrag_prot with "StornoSoll" or
// "Protokoll".
MenuDef mv_menu() {
    return {
        QStringLiteral("mv_menu"),
        false,
        {pad("Datenbank", 'D', "datenbank",
             {item("Bereich bearbeiten", form("frmopt"), 'B'),
              sub("Datenbank-Dienstprogramme", "dbtools",
                  {item("Sichern", A::call("mv_backup", {QStringLiteral("Sicherung durch Benutzer")})),
                   item("Wiederherstellen", A::call("tools", {1})), item("Reorganisieren", form("a1_form")),
                   sep(), item("ZIP-Assistent", form("frm_zip"))}),
              sub("Datenübernahme", "uebernahme",
                  {item("Bestandsdaten (Landesverband) einlesen", form("frm_import", {QStringLiteral("V")}))},
                  'D'),
              sub("Export", "export",
                  {item("Meldungen zum Wettkampf", form("frm_wk_ergmldg")),
                   item("Mitgliederdaten", form("frm_mitgl_export")),
                   item("Verbandsmeldungen", form("frm_vb_mldg"))},
                  'x'),
              item("Datenabgleich", form("frm_abgleich"), 'a'), sep(), item("Beenden", quit(), 'e')}),
         // Alt+D opens "Datenbank"; "Daten" takes its second letter so that both pads are reachable.
         pad("Daten", 'a', "daten",
             {item("Mitglied", form("frm_edit_mitgl")), item("Verein", form("frm_tbl_ve")), sep(),
              item("Tabellen", form("frm_tblbox"))}),
         pad("Beitrag", 'B', "beitrag",
             {item("Sollstellung", form("frm_beitrag_soll")),
              item("Sollstellung stornieren", form("frm_beitrag_prot", {QStringLiteral("StornoSoll")})),
              sep(),
              sub("Listen", "beitrliste",
                  {item("Offene Beträge", form("frm_beitrag_opliste")),
                   item("Protokoll Sollstellung", form("frm_beitrag_prot", {QStringLiteral("Protokoll")})),
                   item("Betragsübersicht", form("frm_beitrag_liste"))}),
              sep(), item("Beitragssatz", form("frm_edit_beitrag")), sep(),
              item("Lastschrift", form("frm_lastschrift"))}),
         pad("Listen", 'L', "listen",
             {item("Listen-Assistent", form("frm_listen_print")), sep(),
              item("Etiketten-Assistent", form("frm_etikett_print")),
              item("Etikette bearbeiten", form("frm_etikett_sel"))}),
         pad("Statistik", 'S', "statistik", {item("Statistik", form("frm_statistik"))}),
         pad("Einstellungen", 'E', "einstellun",
             {item("Drucken", form("frm_print_env")), item("Optionen", form("frmopt")),
              item("Benutzer", form("frmBen"))}),
         pad("Hilfe", 'H', "hilfe", {item("MV Hilfe", allgem(1)), item("Update-Info", allgem(29))})},
        {}};
}

// Page numbers and bar numbers are independent: in "einzel" the third bar opens page 9 and the
// fifth page 8. Moving an entry changes its bar number for code that addresses it, but not the
// page it opens.
MenuDef mv_mitgl() {
    return {QStringLiteral("mv_mitgl"),
            false,
            {pad("Daten", 'D', "daten",
                 {item("Tabellenansicht", mitgl(1)),
                  sub("Einzelansicht", "einzel",
                      {item("Adresse, pers. Daten", mitgl(2)), item("Telefon, EMail...", mitgl(3)),
                       item("Mitgliedsbeitrag", mitgl(9)), item("Beitragskonto", A::none()),
                       item("Ehrungen", mitgl(8)), item("Mitgliedschaften", mitgl(4))}),
                  sub("Wettkampf", "wettkampf",
                      {item("Pass, Altersklasse...", mitgl(5)), item("Startberechtigungen", mitgl(6)),
                       item("Ligen", mitgl(7))}),
                  item("Verbandsmeldung", mitgl(12)),
                  sub("Diverses", "diverses",
                      {item("Freifelder", mitgl(10)), item("Sonstiges", mitgl(11)),
                       item("Funktionen", mitgl(50)), item("Werdegang/Memo", mitgl(51))})}),
             pad("Hilfe", 'H', "hilfe",
                 {item("Hilfe für Mitglied", allgem(2)), item("Update-Info", allgem(29))})},
            {}};
}

MenuDef mv_ve() {
    return {QStringLiteral("mv_ve"),
            false,
            {pad("Daten", 'D', "daten",
                 {item("Adresse", A::none()), item("Anschriften", A::none()), item("Telefon", A::none()),
                  item("Gründung", A::none()), item("Hausbank", A::none()), item("Sonstiges", A::none())}),
             actionPad("Waffenbesitzkarte", 'W', A::none())},
            {}};
}

// The popup shares its name "tabellen" with the one in mv_tbl, but its only bar ends the program
// through AppQuit, whereas "Beenden" there is bar 9 and calls menu_tbl with 5.
MenuDef mv_tabellen() {
    return {QStringLiteral("mv_tabellen"),
            false,
            {pad("Tabellen", 'T', "tabellen", {item("Beenden", quit())})},
            {}};
}

// In "listen" the print codes run on without the separators while the bar numbers count them:
// "Orte" is bar 5 with code 4, and "LV-Vereine" is bar 8 with code 6.
MenuDef mv_tbl() {
    return {QStringLiteral("mv_tbl"),
            false,
            {pad("Tabellen", 'T', "tabellen",
                 {item("Explorer", tbl(1)), sep(), item("Altersklassen", form("frm_as_ak")),
                  item("Altersstufen", form("frm_as_as")), item("AK-Hauptgruppen", form("frm_as_akhg")),
                  item("Disziplinen", form("frm_as_dz")), item("Ligen", form("frm_as_li")), sep(),
                  item("Beenden", tbl(5))}),
             pad("Listen", 'L', "listen",
                 {item("Altersklassen", tblPrint(1)), item("Altersstufen", tblPrint(2)),
                  item("Disziplinen", tblPrint(3)), sep(), item("Orte", tblPrint(4)),
                  item("Ehrungen", tblPrint(5)), sep(), item("LV-Vereine", tblPrint(6)),
                  item("Verbände", tblPrint(7))})},
            {}};
}

// All three entries open forms directly; "Einstellungen" is bar 4 because of the separator before
// it.
MenuDef mv_fibu() {
    return {QStringLiteral("mv_fibu"),
            false,
            {pad("Daten", 'D', "daten",
                 {item("Konten", form("frm_edit_konto")), item("Steuer", form("frm_edit_steuer")), sep(),
                  item("Einstellungen", form("frm_edit_feinst"))})},
            {}};
}

// The codes mostly follow the place in the menu: pad, then submenu if there is one, then bar with
// separators counted. "Drucken" is pad 1, bar 6, so "16"; "Fett" is pad 3, submenu 1, bar 3, so
// "313". "Rechts ausrichten" and "Zentriert ausrichten" depart from this with "323" on bar 2 and
// "322" on bar 3, so a code must not be worked out from the position.
MenuDef mv_editor() {
    const QString f = QStringLiteral("myForm");
    return {
        QStringLiteral("mv_editor"),
        false,
        {pad("Datei", 'D', "datei",
             {item("Neu...", txted(f, "11")), item("Öffnen", txted(f, "12")),
              item("Speichern", txted(f, "13")), item("Löschen", txted(f, "14")), sep(),
              item("Drucken", txted(f, "16")), item("Seriendruck", txted(f, "17")), sep(),
              item("Schließen", txted(f, "19"))}),
         pad("Ansicht", 'A', "ansicht",
             {item("Einstellungen", txted(f, "21")), sep(), item("Toolbar", txted(f, "23"))}),
         pad("Format", 'F', "format",
             {sub("Schrift", "schrift",
                  {item("Schrift", txted(f, "311")), sep(), item("Fett", txted(f, "313")),
                   item("Kursiv", txted(f, "314")), item("Unterstrichen", txted(f, "315"))}),
              sub("Absatz", "absatz",
                  {item("Links ausrichten", txted(f, "321")), item("Rechts ausrichten", txted(f, "323")),
                   item("Zentriert ausrichten", txted(f, "322")), sep(),
                   item("Einzug verkleinern", txted(f, "325")), item("Einzug vergrößern", txted(f, "326")),
                   sep(), item("Aufzählungszeichen", txted(f, "328"))})})},
        {}};
}

// The field words are the placeholders the letter editor's mail merge replaces.
MenuDef mv_txted() {
    const QString f = QStringLiteral("MyForm");
    // Caption and placeholder are separate because they can differ: "Straße" sends "Strasse",
    // "Postleitzahl" sends "PLZ" and "Betrag 1" sends "Betrag1". Changing a caption is harmless,
    // but changing a placeholder alters what the procedure receives.
    auto word = [&f](const QString& caption, const QString& placeholder) {
        return item(caption, txted(f, placeholder));
    };
    // The flag `true` makes this a shortcut menu: it has entries but no pads, registerAll passes
    // it over, and popupShortcutMenu opens it by name.
    return {QStringLiteral("mv_txted"),
            true,
            {},
            {word("Absender", "Absender"), word("Anrede", "Anrede"), word("Vorname", "Vorname"),
             word("Name", "Name"), word("Zusatz", "Zusatz"), word("Straße", "Strasse"), word("Land", "Land"),
             word("Postleitzahl", "PLZ"), word("Ort", "Ort"), sep(), word("Geburtsdatum", "Geboren"),
             word("Eintrittsdatum", "Eingetreten"), sep(), word("Beitrag", "Beitrag"),
             word("Betrag 1", "Betrag1"), word("Betrag 2", "Betrag2"), word("Betrag 3", "Betrag3"),
             word("Betrag 4", "Betrag4"), word("Betrag 5", "Betrag5")}};
}

// The codes 100 to 105 go to menu_allgem, which also serves the help entries, so a new entry needs
// a number that no other menu uses there.
MenuDef mv_wkexp_mldg() {
    return {QStringLiteral("mv_wkexp_mldg"),
            false,
            {pad("An Dalvenor", 'A', "dalvenor",
                 {item("Neu", allgem(100)), item("Meldungen", allgem(101)), item("Mannschaften", allgem(102)),
                  item("Drucken", allgem(103)), item("Export", allgem(104)), sep(),
                  item("Schließen", allgem(105))}),
             pad("Hilfe", 'H', "hilfe", {item("Hilfe Wettkampfteilnehmer", allgem(3))})},
            {}};
}

// The form name goes along as the first argument, since mv_wkexp calls the same procedure with
// equal numbers for another form. "Schließen" is bar 4 but code 3.
MenuDef mv_wkj() {
    const QString f = QStringLiteral("FRM_START");
    return {QStringLiteral("mv_wkj"),
            false,
            {pad("Wettkampfjahr", 'W', "wkjahr",
                 {item("Wettkampfjahr abschließen", wkexp(f, 1)), item("Protkoll anzeigen", wkexp(f, 2)),
                  sep(), item("Schließen", wkexp(f, 3))})},
            {}};
}

// Codes and positions cross over here: code 8 is "Exportieren" on bar 6, while bar 8 is
// "Schließen" with code 5.
MenuDef mv_wkexp() {
    const QString f = QStringLiteral("frm_Daten");
    return {QStringLiteral("mv_wkexp"),
            false,
            {pad("Wettkampfteilnehmer", 'W', "wkteiln",
                 {item("Suchen", wkexp(f, 1)), sep(), item("Wählen (alle)", wkexp(f, 2)),
                  item("Abwählen (alle)", wkexp(f, 3)), sep(), item("Exportieren", wkexp(f, 8)), sep(),
                  item("Schließen", wkexp(f, 5))}),
             pad("Hilfe", 'H', "hilfe", {item("Hilfe Wettkampfteilnehmer", allgem(3))})},
            {}};
}

} // namespace

// Gives a readable form of the action, which the builder stores on the menu entry. A form is told
// from a procedure by its prefix: "form frm_beitrag_prot (Protokoll)" against "menu_tbl (5)".
// Without arguments the brackets are left out, and an entry without an action gives an empty
// string.
QString describe(const MenuAction& action) {
    if (action.kind == MenuAction::Kind::None)
        return QString();
    QStringList args;
    for (const QVariant& arg : action.args)
        args.append(arg.toString());
    QString text =
        action.kind == MenuAction::Kind::Form ? QStringLiteral("form ") + action.target : action.target;
    if (!args.isEmpty())
        text += QStringLiteral(" (") + args.join(QStringLiteral(", ")) + ')';
    return text;
}

const std::vector<MenuDef>& all() {
    // Built once, on the first call, and constant from then on. Pointers to its elements therefore
    // stay valid, which find and registerAll depend on. A new menu function takes effect only when
    // it is added to this list.
    static const std::vector<MenuDef> menus{mv_main(),     mv_menu(),       mv_mitgl(), mv_ve(),
                                            mv_tabellen(), mv_tbl(),        mv_fibu(),  mv_editor(),
                                            mv_txted(),    mv_wkexp_mldg(), mv_wkj(),   mv_wkexp()};
    return menus;
}

const MenuDef* find(const QString& name) {
    // Case and surrounding blanks of the wanted name don't matter, so " MV_MENU " finds mv_menu.
    // An unknown name gives nullptr, which callers must test before using the result.
    for (const MenuDef& menu : all())
        if (menu.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &menu;
    return nullptr;
}

} // namespace frame::menus
