#include "lists/etikett_layout.h"

#include "report/Layout.h"
#include "report/Units.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace lists {

namespace {

// A measure of the sheet in layout units: rounded to four decimals (it is stored so) and
// multiplied by 3937.
double units(qint64 measure) {
    return double(measure) * report::units::perCm / double(kMeasureUnit);
}

} // namespace

QString tmpEtikettFolder() {
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("vareno-etikett-XXXXXX")));
    return folder.path();
}

LabelLayoutResult writeTmpEtikett(const QString& reportsFolder, const QString& target, const Etikett& sheet,
                                  bool horizontal, const std::optional<LabelFont>& font) {
    QFile::remove(target);
    const QString base = QDir(reportsFolder).filePath(QStringLiteral("OrgEtikett.json"));
    if (!QFile::exists(base))
        return LabelLayoutResult::BaseMissing;
    report::Layout layout;
    if (!layout.load(base))
        return LabelLayoutResult::BadRecord;

    const double L = units(sheet.e_links), H = units(sheet.e_hoch), W = units(sheet.e_breit);
    const double T = units(sheet.e_oben), S = units(sheet.e_leer_s), Z = units(sheet.e_leer_z);
    const int R = rowsPerSheet(sheet);
    // Top band, R label bands and the page footer fill exactly the 29.7 cm of the sheet.
    const double P = std::max(0.0, 29.7 * report::units::perCm - T - (H + Z) * R);

    report::Record* head = layout.header();
    report::Record* top = layout.findFirst(report::ObjType::Band, int(report::BandCode::PageHeader));
    report::Record* label = layout.findFirst(report::ObjType::Band, int(report::BandCode::Detail));
    report::Record* foot = layout.findFirst(report::ObjType::Band, int(report::BandCode::PageFooter));
    if (!head || !top || !label || !foot)
        return LabelLayoutResult::BadRecord;
    head->vpos = sheet.e_spalten;
    head->hpos = L;
    head->width = W;
    head->height = S;
    head->bottom = horizontal;
    top->height = T;
    label->height = H + Z;
    foot->height = P;

    for (report::Record* field : layout.findAll(report::ObjType::Field)) {
        const bool sender = field->expr == kSenderExpr;
        const double v = field->vpos;
        // About half a centimetre narrower than the label.
        field->width = std::max(0.0, W - 3937 + 1968);
        field->vpos = v + T;
        if (sender)
            continue;
        // Down to the bottom of its label, never into the label below.
        field->height = std::max(0.0, H + Z - v);
        if (font) {
            field->fontface = font->face;
            field->fontstyle = font->style;
            field->fontsize = font->size;
        }
    }
    if (!layout.save(target))
        return LabelLayoutResult::WriteFailed;
    return LabelLayoutResult::Done;
}

} // namespace lists
