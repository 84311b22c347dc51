// The certificate layouts: the working copies `_urkunde` and `_murkunde` in the data folder's
// Temp, made from the master layouts with the default signature pictures, and a signature group
// of urk.ini applied to them (pictures, signers, and the margins turned into positions and sizes
// in layout units, 3937 per cm).
#pragma once

#include "report/Layout.h"

#include <QString>

namespace competitions {

// A signature group as urk.ini holds it (section Urkunde1 to Urkunde3).
struct UsGruppe {
    QString osm, spl;                                  // picture files, left and right
    QString osmuz, spluz;                              // signers
    double oben = 0, unten = 0, links = 0, rechts = 0; // cm
};

// Reads a group: values whole, margins with "," or "." (missing, empty, "0,0" or not a number: 0).
UsGruppe readUsGruppe(const QString& iniFile, const QString& section);

// A margin text in cm.
double marginCm(const QString& text);

// What the margins make of the layout, each rounded to three decimals.
struct UrkGeometrie {
    double headerHeight = 0; // page header band
    double footerHeight = 0; // page footer band
    double printWidth = 0;   // detail band and every field
    double leftMargin = 0;   // report record
    double rightPicture = 0; // hpos of the right picture
    double rightSigner = 0;  // hpos of the right signer's name
    double shift = 0;        // subtracted from vpos of the fields, pictures and signers
};
UrkGeometrie urkGeometrie(double oben, double unten, double links, double rechts);

// Applies the group to a loaded layout (records the layout lacks are skipped).
void applyUsGruppe(report::Layout& layout, const UsGruppe& gruppe, const UrkGeometrie& g);

// Where a working copy lives: <data folder>/Temp/_urkunde.json (or _murkunde).
QString workingCopyPath(const QString& datapath, bool team);
// The master layout in the program's reports folder.
QString masterPath(bool team);

// Makes a working copy afresh from its master, with the default pictures res/osm.bmp and
// res/spol.bmp under `apppath`. The copy is written through a temporary file. A missing default
// picture shows its message and leaves the plain master copy (false); false also when the copy
// cannot be made.
bool makeWorkingCopy(const QString& apppath, const QString& datapath, bool team);

// True when the working copy is there and loads as a layout.
bool workingCopyUsable(const QString& datapath, bool team);

} // namespace competitions
