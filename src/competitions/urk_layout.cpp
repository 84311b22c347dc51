/*
 * Turns margins given in centimetres into layout positions and sizes, and keeps one working layout
 * for single and one for team certificates. makeWorkingCopy writes such a copy from its master,
 * and workingCopyUsable tells whether it can be loaded. For a signature group the path is
 * readUsGruppe, then urkGeometrie with the group's four margins, then applyUsGruppe on a loaded
 * layout. That last step changes only the layout in memory, so saving it is up to the caller.
 */
#include "competitions/urk_layout.h"

#include "app/app.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace competitions {
namespace {

// With this factor the page width of 82677 units is exactly 21 cm, the figure urkGeometrie uses
// for the print width.
constexpr double kUnitsPerCm = 3937;
constexpr double kPageWidth = 82677;
constexpr double kSignatureOffset = 17600;

double round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// The word "leer", in any case and with blanks around it, stands for no signer; an empty text does
// not count as "leer".
bool isLeer(const QString& text) {
    return text.trimmed().compare(QLatin1String("leer"), Qt::CaseInsensitive) == 0;
}

QString picturePath(const QString& apppath, const char* name) {
    return platform::paths::locate(apppath, QStringLiteral("res/") + QLatin1String(name));
}

} // namespace

double marginCm(const QString& text) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

UsGruppe readUsGruppe(const QString& iniFile, const QString& section) {
    const platform::IniFile ini(iniFile);
    auto read = [&](const char* key) {
        return ini.value(section, QString::fromLatin1(key)).value_or(QString());
    };
    UsGruppe g;
    g.osm = read("OSM").trimmed();
    g.spl = read("SPL").trimmed();
    // The signers keep their blanks here; applyUsGruppe trims them when it sets the text.
    g.osmuz = read("OSMUZ");
    g.spluz = read("SPLUZ");
    g.oben = marginCm(read("OBEN"));
    g.unten = marginCm(read("UNTEN"));
    g.links = marginCm(read("LINKS"));
    g.rechts = marginCm(read("RECHTS"));
    return g;
}

UrkGeometrie urkGeometrie(double oben, double unten, double links, double rechts) {
    UrkGeometrie g;
    g.headerHeight = round3(oben * kUnitsPerCm);
    g.footerHeight = round3((unten - 1 + 4.02) * kUnitsPerCm);
    g.printWidth = round3((21 - links - rechts) * kUnitsPerCm);
    g.leftMargin = round3(links * kUnitsPerCm);
    // The right-hand positions start from the page width less the left margin. With links and
    // rechts both 2, w is 74803, the picture goes to 49329 and the signer's name one cm further,
    // to 53266.
    const double w = round3(kPageWidth - g.leftMargin);
    g.rightPicture = round3(w - kSignatureOffset - rechts * kUnitsPerCm);
    g.rightSigner = round3(w - kSignatureOffset + kUnitsPerCm - rechts * kUnitsPerCm);
    // A top margin of 12.5 cm leaves the master's positions as they are. With oben 10 the shift is
    // 9842.5 and the records move up; above 12.5 it is negative and they move down.
    g.shift = round3((12.5 - oben) * kUnitsPerCm);
    return g;
}

// The shift is taken off the current vpos, so a layout may get a group only once after loading: a
// second call would move the records again. The other sizes and positions are set outright and do
// not add up.
void applyUsGruppe(report::Layout& layout, const UsGruppe& gruppe, const UrkGeometrie& g) {
    namespace ObjType = report::ObjType;
    const QString osm = QStringLiteral("OSM");
    const QString spl = QStringLiteral("SPL");
    if (report::Record* r = layout.findFirst(ObjType::Picture, 0, osm)) {
        r->picture = gruppe.osm;
        r->vpos -= g.shift;
    }
    if (report::Record* r = layout.findFirst(ObjType::Picture, 0, spl)) {
        r->picture = gruppe.spl;
        r->hpos = g.rightPicture;
        r->vpos -= g.shift;
    }
    if (report::Record* r = layout.findFirst(ObjType::Text, 0, osm)) {
        r->expr = isLeer(gruppe.osmuz) ? QStringLiteral(" ") : gruppe.osmuz.trimmed();
        r->vpos -= g.shift;
    }
    if (report::Record* r = layout.findFirst(ObjType::Text, 0, spl)) {
        r->expr = isLeer(gruppe.spluz) ? QStringLiteral(" ") : gruppe.spluz.trimmed();
        r->hpos = g.rightSigner;
        r->vpos -= g.shift;
    }
    if (report::Record* r = layout.findFirst(ObjType::Band, int(report::BandCode::PageHeader)))
        r->height = g.headerHeight;
    if (report::Record* r = layout.findFirst(ObjType::Band, int(report::BandCode::Detail)))
        r->width = g.printWidth;
    if (report::Record* r = layout.findFirst(ObjType::Band, int(report::BandCode::PageFooter)))
        r->height = g.footerHeight;
    if (report::Record* r = layout.header())
        r->hpos = g.leftMargin;
    for (report::Record* r : layout.findAll(ObjType::Field, 0)) {
        r->width = g.printWidth;
        r->vpos -= g.shift;
    }
}

QString workingCopyPath(const QString& datapath, bool team) {
    return platform::paths::locate(datapath,
                                   QStringLiteral("Temp/") +
                                       (team ? QStringLiteral("_murkunde") : QStringLiteral("_urkunde")) +
                                       QStringLiteral(".json"));
}

QString masterPath(bool team) {
    return platform::paths::locate(app::oApp().paths().reports(),
                                   team ? QStringLiteral("murkunde.json") : QStringLiteral("urkunde.json"));
}

bool workingCopyUsable(const QString& datapath, bool team) {
    report::Layout layout;
    // The existence test comes first, so no load is tried on a missing file.
    return QFileInfo::exists(workingCopyPath(datapath, team)) && layout.load(workingCopyPath(datapath, team));
}

bool makeWorkingCopy(const QString& apppath, const QString& datapath, bool team) {
    QDir().mkpath(platform::paths::locate(datapath, QStringLiteral("Temp")));
    const QString target = workingCopyPath(datapath, team);
    report::Layout layout;
    if (!layout.load(masterPath(team)))
        return false;
    // The plain master goes in first, so that a missing picture leaves it as the working copy.
    layout.setPath(target);
    if (!layout.save(target))
        return false;
    // Both pictures are looked for before either is entered, so the copy ends up with both
    // defaults or with neither.
    for (const char* name : {"osm.bmp", "spol.bmp"}) {
        const QString picture = picturePath(apppath, name);
        if (!QFileInfo::exists(picture)) {
            ui::messageBox(text::bildFehlt(QDir::toNativeSeparators(picture)), text::kHinweis,
                           ui::Icon::Information);
            return false;
        }
    }
    if (report::Record* r = layout.findFirst(report::ObjType::Picture, 0, QStringLiteral("SPL")))
        r->picture = picturePath(apppath, "spol.bmp");
    if (report::Record* r = layout.findFirst(report::ObjType::Picture, 0, QStringLiteral("OSM")))
        r->picture = picturePath(apppath, "osm.bmp");
    return bool(layout.save(target));
}

} // namespace competitions
