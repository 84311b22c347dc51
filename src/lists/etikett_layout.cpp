#include "lists/etikett_layout.h"

#include "report/BandFit.h"
#include "report/Expression.h"
#include "report/Fonts.h"
#include "report/Format.h"
#include "report/Layout.h"
#include "report/Units.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace lists {

namespace {

// A measure of the sheet in layout units: rounded to four decimals (it is stored so) and
// multiplied by 3937.
double units(qint64 measure) {
    return double(measure) * report::units::perCm / double(kMeasureUnit);
}

report::FontSpec fontOf(const report::Record& r) {
    return {report::familyForFace(r.fontface), r.fontstyle, r.fontsize};
}

// One printed line of the label: the fields that stand at the same height in the base layout
// (postcode and town share theirs with the country).
struct Line {
    std::vector<report::Record*> fields;
    double top = 0; // in the base layout
    bool sender = false;
};

// A way to lay the lines out: with or without the sender, the address fields at their own size
// less `smaller` points.
struct Choice {
    bool sender = true;
    int smaller = 0;
};

class Fitter {
public:
    Fitter(report::Layout& layout, double labelHeight, double fieldWidth, const report::DataSource* data)
        : height_(labelHeight), width_(fieldWidth) {
        std::map<double, Line> byTop;
        for (report::Record* field : layout.findAll(report::ObjType::Field)) {
            Line& line = byTop[field->vpos];
            line.top = field->vpos;
            line.fields.push_back(field);
            line.sender = line.sender || field->expr == kSenderExpr;
            sizes_[field] = field->fontsize;
            if (data)
                collectTexts(*field, *data);
        }
        for (auto& [top, line] : byTop)
            lines_.push_back(std::move(line));
    }

    // Sets the font sizes of `c` and answers the line tops within the label, or nothing when the
    // lines do not fit its height (or, with `widths`, a text does not fit the field's width).
    std::optional<std::vector<double>> tops(const Choice& c, bool widths) {
        apply(c);
        std::vector<double> heights, ems;
        for (const Line& line : lines_) {
            const bool printed = c.sender || !line.sender;
            double lh = 0, em = 0;
            for (const report::Record* f : line.fields) {
                lh = std::max(lh, report::Fonts::instance().lineHeight(fontOf(*f)));
                em = std::max(em, f->fontsize * report::units::perPoint);
                if (printed && widths && widest(*f) > width_ + report::units::epsilon)
                    return std::nullopt;
            }
            heights.push_back(printed ? lh : -1);
            ems.push_back(em);
        }
        // The base layout as it stands, when each line is at least as far from the next as its
        // type is high and the last one ends within the label.
        if (c.sender && c.smaller == 0) {
            bool fits = true;
            std::vector<double> at;
            for (size_t i = 0; i < lines_.size() && fits; ++i) {
                fits = i + 1 < lines_.size()
                           ? lines_[i].top + ems[i] <= lines_[i + 1].top + report::units::epsilon
                           : lines_[i].top + heights[i] <= height_ + report::units::epsilon;
                at.push_back(lines_[i].top);
            }
            if (fits)
                return at;
        }
        // Else the lines follow each other at the distance of their type size (the last one
        // whole), below the base's top gap where there is room.
        size_t last = lines_.size();
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (heights[i] >= 0)
                last = i;
        }
        std::vector<double> pitch(lines_.size(), -1);
        double total = 0;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (heights[i] < 0)
                continue;
            pitch[i] = i == last ? heights[i] : ems[i];
            total += pitch[i];
        }
        if (total > height_ + report::units::epsilon)
            return std::nullopt;
        double y = lines_.empty() ? 0 : std::clamp(height_ - total, 0.0, std::max(0.0, lines_.front().top));
        std::vector<double> at;
        for (double p : pitch) {
            at.push_back(p < 0 ? -1 : y);
            y += std::max(0.0, p);
        }
        return at;
    }

    const std::vector<Line>& lines() const { return lines_; }

private:
    void apply(const Choice& c) {
        for (auto& [field, size] : sizes_)
            field->fontsize = field->expr == kSenderExpr
                                  ? size
                                  : std::max(std::min<double>(size, kMinSize), size - c.smaller);
    }
    void collectTexts(const report::Record& field, const report::DataSource& data) {
        report::Expr expr;
        if (!report::Expr::compile(field.expr, data, {}, expr))
            return;
        QStringList& texts = texts_[&field];
        report::EvalEnv env;
        env.data = &data;
        for (env.row = 0; env.row < data.rowCount(); ++env.row) {
            const QString text = report::format::apply(expr.eval(env), field.format);
            if (!text.isEmpty() && !text.contains(u'\n'))
                texts << text;
        }
        texts.removeDuplicates();
    }
    double widest(const report::Record& field) {
        double most = 0;
        report::Fonts& fonts = report::Fonts::instance();
        for (const QString& t : texts_[&field])
            most = std::max(most, fonts.textWidth(fontOf(field), t));
        return most;
    }

    static constexpr int kMinSize = 6;
    double height_, width_;
    std::vector<Line> lines_;
    std::map<report::Record*, double> sizes_;
    std::map<const report::Record*, QStringList> texts_;

public:
    // From the largest font down, first keeping the sender line, then without it.
    std::vector<Choice> choices() const {
        int most = 0;
        for (const auto& [field, size] : sizes_)
            most = std::max(most, int(size) - kMinSize);
        std::vector<Choice> out{{true, 0}};
        for (int s = 0; s <= most; ++s)
            out.push_back({false, s});
        return out;
    }
};

} // namespace

QString tmpEtikettFolder() {
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("vareno-etikett-XXXXXX")));
    return folder.path();
}

LabelLayoutResult writeTmpEtikett(const QString& reportsFolder, const QString& target, const Etikett& sheet,
                                  bool horizontal, const std::optional<LabelFont>& font,
                                  const report::DataSource* labels) {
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

    // About half a centimetre narrower than the label.
    const double fieldWidth = std::max(0.0, W - 3937 + 1968);
    for (report::Record* field : layout.findAll(report::ObjType::Field)) {
        field->width = fieldWidth;
        if (font && field->expr != kSenderExpr) {
            field->fontface = font->face;
            field->fontstyle = font->style;
            field->fontsize = font->size;
        }
        if (!report::Fonts::instance().load(report::familyForFace(field->fontface), field->fontstyle))
            return LabelLayoutResult::BadRecord;
    }

    // The lines stay within the label's own height (the row gap below it is no part of it): the
    // base layout's places where they fit, else closer together, without the sender line, and at
    // last in smaller type. Texts wider than their field are avoided the same way while possible.
    Fitter fitter(layout, H, fieldWidth, labels);
    std::optional<std::vector<double>> at;
    for (bool widths : {true, false}) {
        if (widths && !labels)
            continue;
        for (const Choice& c : fitter.choices()) {
            if ((at = fitter.tops(c, widths)))
                break;
        }
        if (at)
            break;
    }
    if (!at)
        return LabelLayoutResult::TooSmall;
    std::vector<const report::Record*> dropped;
    for (size_t i = 0; i < fitter.lines().size(); ++i) {
        for (report::Record* field : fitter.lines()[i].fields) {
            if ((*at)[i] < 0) {
                dropped.push_back(field);
                continue;
            }
            field->vpos = (*at)[i] + T;
            // Down to the lower edge of its label, never into the row gap or the label below.
            if (field->expr != kSenderExpr)
                field->height = std::max(0.0, H - (*at)[i]);
        }
    }
    QList<report::Record>& records = layout.records();
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        if (std::find(dropped.begin(), dropped.end(), &records[i]) != dropped.end())
            records.removeAt(i);
    }
    if (!report::checkFit(layout))
        return LabelLayoutResult::TooSmall;
    if (!layout.save(target))
        return LabelLayoutResult::WriteFailed;
    return LabelLayoutResult::Done;
}

} // namespace lists
