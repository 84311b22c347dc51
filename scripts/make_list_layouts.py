#!/usr/bin/env python3
"""Writes the list wizard's report layouts (share/reports/<name>.json and <name>_g.json) from
the table below: per layout its columns as caption, field of curKurzListe and width in 1/10000
inch. Every layout is landscape A4 and prints the club name `_ve`, the date, the list heading
`rptCaption`, the column captions and the page number; the grouped layout adds a group band on
`GroupField` that shows the group's value as heading. Run it after changing the table."""
import json
import os
import sys

DATE = "dd.MM.yyyy"
NAME = [("Name", "fname", 14000), ("Vorname", "vname", 11000)]
BORN = ("Geboren", "geboren", 8000)
AGE = ("Alter", "alter", 5000)
CLUB = [("Verein", "venr", 5000), ("Vereinsname", "kurzbez2", 18000)]
DISTRICT = [("Bezirk", "sb", 5000), ("Kreis", "sk", 5000)]
ADDRESS = [("Straße", "straße", 15000), ("PLZ", "plz", 5000), ("Ort", "ort", 13000)]
PHONE = [("Art", "bezeichn", 10000), ("Telefon / E-Mail", "tel_email", 22000), ("Vermerk", "vermerk", 10000)]

LAYOUTS = {
    "kurz_liste": NAME + [BORN, AGE, ("Eintritt", "eintritt", 8000), ("G", "geschl", 2500)] + ADDRESS
    + [("Status", "statusbez", 10000)],
    "adr_liste": [("Anrede", "anrede", 7000), ("Titel", "titel", 5000)] + NAME
    + [("Zusatz", "zusatz1", 12000)] + ADDRESS + [("Land", "land", 4000), ("Status", "statusbez", 11000)],
    "tel_liste": NAME + [("Straße", "straße", 13000), ("PLZ", "plz", 5000), ("Ort", "ort", 12000)] + PHONE,
    "kurz_liste_fkt": NAME + [BORN, ("Funktion", "bez", 20000), ("Ebene", "orgebene", 6000)] + CLUB + DISTRICT,
    "adr_liste_fkt": NAME + ADDRESS + [("Funktion", "bez", 18000)] + CLUB,
    "kurz_gebliste_fkt": NAME + [BORN, AGE, ("Tag", "MiGebDay", 4000), ("Monat", "MiGebMo", 5000),
                                 ("Funktion", "bez", 20000)] + CLUB,
    "tel_liste_fkt": NAME + [("Funktion", "bez", 16000), ("Vereinsname", "kurzbez2", 15000)] + PHONE,
    "kurz_liste_li": NAME + [BORN, ("Liga", "libez", 20000), ("Disziplin", "lidzbez", 20000)] + CLUB,
    "kurz_liste_eh": NAME + [BORN, ("Jahr", "ehjahr", 5000), ("Ehrung", "ehbez", 30000),
                             ("Verband", "vb", 25000)],
    "kurz_liste_ms": NAME + [BORN] + CLUB + [("Eintritt", "eindat", 8000), ("Austritt", "ausdat", 8000),
                                             ("St", "status", 3000)] + DISTRICT,
    "kurz_liste_wk": NAME + [BORN, AGE, ("AK", "AK", 3500), ("Altersklasse", "akbez", 15000),
                             ("Pass-Nr.", "passnr", 8000)] + CLUB + DISTRICT,
    "kurz_liste_dz": NAME + [BORN, ("AK", "AK", 3500), ("Disz.", "dz", 8000), ("Disziplin", "dzbez", 20000)]
    + CLUB + DISTRICT,
    "kurz_liste_ja": NAME + [BORN, AGE, ("Eintritt", "eintritt", 8000), ("Jahre Verein", "JahreVE", 9000),
                             ("Jahre DSB", "JahreDSB", 9000), ("Jahre ZORV", "JahreZORV", 9000)],
}

DATES = {"geboren", "eintritt", "eindat", "ausdat"}
NUMBERS = {"alter", "MiGebDay", "MiGebMo", "JahreVE", "JahreDSB", "JahreZORV", "ehjahr", "sb", "sk"}
WIDTH = 103000  # landscape A4 between the margins
GAP = 500


def text(expr, hpos, vpos, width, height, **more):
    return dict(dict(objtype=5, expr=expr, hpos=hpos, vpos=vpos, width=width, height=height, fontsize=9), **more)


def field(expr, hpos, vpos, width, height, **more):
    return dict(dict(objtype=8, expr=expr, hpos=hpos, vpos=vpos, width=width, height=height, fontsize=9), **more)


def layout(columns, grouped):
    total = sum(w for _, _, w in columns) + GAP * (len(columns) - 1)
    assert total <= WIDTH, total
    header_h, group_h, detail_h, footer_h = 8800, 2800, 1800, 3000
    records = [dict(objtype=1, objcode=53, hpos=7874, orientation=1, topmargin=5906, bottommargin=5906,
                    rightmargin=5906),
               dict(objtype=9, objcode=1, height=header_h)]
    if grouped:
        records.append(dict(objtype=9, objcode=3, height=group_h, expr="GroupField"))
    records.append(dict(objtype=9, objcode=4, height=detail_h))
    if grouped:
        records.append(dict(objtype=9, objcode=5, height=600))
    records.append(dict(objtype=9, objcode=7, height=footer_h))

    records += [
        field("_ve", 0, 300, 70000, 2400, fontsize=12, fontstyle=1),
        field("date()", WIDTH - 19000, 300, 19000, 2200, align="right", format=DATE, fontsize=10),
        field("rptCaption", 0, 3000, 80000, 2400, fontsize=12, fontstyle=1),
    ]
    detail = header_h + (group_h if grouped else 0)
    hpos = 0
    for caption, expr, width in columns:
        align = {"align": "right"} if expr in NUMBERS else {}
        records.append(text(caption, hpos, 6000, width, 1900, fontstyle=1, **align))
        more = dict(align)
        if expr in DATES:
            more["format"] = DATE
        records.append(field(expr, hpos, detail + 100, width, 1600, **more))
        hpos += width + GAP
    records.append(dict(objtype=6, hpos=0, vpos=8300, width=WIDTH, height=0))
    if grouped:
        records.append(field("GroupField", 0, header_h + 500, WIDTH, 2000, fontsize=10, fontstyle=1))
    footer = detail + detail_h + (600 if grouped else 0)
    records.append(dict(objtype=6, hpos=0, vpos=footer + 300, width=WIDTH, height=0))
    records.append(field("'Seite ' + _pageno", WIDTH - 19000, footer + 600, 19000, 2000, align="right",
                         fontsize=9))
    return {"format": "vareno-layout", "version": 1, "records": records}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "share",
                                                                "reports")
    for name, columns in LAYOUTS.items():
        for grouped in (False, True):
            path = os.path.join(folder, name + ("_g" if grouped else "") + ".json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(layout(columns, grouped), f, ensure_ascii=False, indent=4)
                f.write("\n")


if __name__ == "__main__":
    main()
