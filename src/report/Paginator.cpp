/*
 * Lays a report out into pages of absolutely placed items. compile() turns the records into bands
 * and objects with ready expressions; run() then walks the rows, breaks groups and places band
 * after band. prepare() lays a band out into scratch_ in its own coordinates, the room left in the
 * column decides whether it stays, is cut or moves on, and commit() shifts it onto the current
 * page. Starting a page overwrites scratch_, so a waiting band must be moved out or prepared
 * again. When something prints or tests the page count, the whole run is done twice, first to
 * count.
 */
#include "report/Paginator.h"

#include "report/BandFit.h"
#include "report/Expression.h"
#include "report/Format.h"
#include "report/TextFlow.h"
#include "report/Totals.h"
#include "report/Units.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace report {
namespace {

enum class Align { Left, Right, Center };

// A printable record ready for layout, with y counted from the top of its band. total is an index
// into totals_, or -1 when the object prints its own text or expression.
struct Obj {
    int objtype = ObjType::Field;
    double x = 0, y = 0, w = 0, h = 0;
    FontSpec font;
    Align align = Align::Left;
    bool stretch = false;
    double pen = units::perPoint;
    QString literal;
    QString picture; // format picture
    Expr expr;
    CompiledCondition when;
    int total = -1;
    QString imagePath;
    double imageW = 0, imageH = 0;
};

// objs holds indexes into objs_, which stay right while that vector grows. hasTotals tells
// printDetail() that the band's text changes once the row has been added to the totals.
struct Band {
    BandCode code = BandCode::Detail;
    double height = 0;
    bool newpage = false;
    CompiledCondition when;
    Expr group;
    std::vector<int> objs;
    bool hasTotals = false;
};

// Moves an item by (dx, dy).
void shift(Item& item, double dx, double dy) {
    std::visit(
        [&](auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, TextItem>) {
                it.x += dx;
                it.baseline += dy;
            } else if constexpr (std::is_same_v<T, LineItem>) {
                it.x1 += dx;
                it.x2 += dx;
                it.y1 += dy;
                it.y2 += dy;
            } else {
                it.x += dx;
                it.y += dy;
            }
        },
        item);
}

// A band laid out in band-local coordinates: its items, the vertical span each takes, and its
// height. A band taller than the rest of its column is cut between two lines of its stretching
// text, where no item crosses the cut, and goes on in the next column or page.
struct Span {
    double top = 0, bottom = 0;
    bool line = false; // a line of stretching text: the band may be cut below it
};

struct Laid {
    std::vector<Item> items;
    std::vector<Span> spans; // one per item
    double height = 0;

    void clear() {
        items.clear();
        spans.clear();
        height = 0;
    }
    void add(Item item, Span span) {
        items.push_back(std::move(item));
        spans.push_back(span);
    }
    // A cut that crosses no item and leaves a line of stretching text below it.
    bool canCut(double at) const {
        // A cut at the top would leave nothing above it and the same band below, so cutting would
        // not get on.
        if (at <= units::epsilon)
            return false;
        bool lineBelow = false;
        for (const Span& s : spans) {
            // Only an item that reaches past the cut on both sides forbids it; touching is
            // allowed. For a cut at 500, spans 300 to 500 and 500 to 700 are fine, while 400 to
            // 600 blocks it, given an epsilon well under 100.
            if (s.bottom > at + units::epsilon && s.top < at - units::epsilon)
                return false;
            lineBelow = lineBelow || (s.line && s.top >= at - units::epsilon);
        }
        return lineBelow;
    }
    // The cut furthest down that leaves at most `room` above it; 0 when there is none.
    double lastCutWithin(double room) const {
        double best = 0;
        for (const Span& s : spans) {
            if (s.line && s.bottom <= room + units::epsilon && s.bottom > best && canCut(s.bottom))
                best = s.bottom;
        }
        return best;
    }
    // The topmost cut; 0 when the band cannot be cut.
    double firstCut() const {
        double best = 0;
        for (const Span& s : spans) {
            if (s.line && (best <= 0 || s.bottom < best) && canCut(s.bottom))
                best = s.bottom;
        }
        return best;
    }
    // What the band needs on the current page before it may be cut: all of it when it cannot be.
    double firstPiece() const {
        const double c = firstCut();
        return c > 0 ? c : height;
    }
    // Keeps what lies above the cut and answers the rest, moved up to start at 0.
    Laid splitAt(double at) {
        Laid rest;
        Laid above;
        for (size_t i = 0; i < items.size(); ++i) {
            // After a successful canCut() an item that does not end above the cut starts at or
            // below it, so the shift brings it to about 0 or lower. A band 1000 high cut at 400
            // gives pieces of 400 and 600.
            if (spans[i].bottom <= at + units::epsilon) {
                above.add(std::move(items[i]), spans[i]);
                continue;
            }
            shift(items[i], 0, -at);
            rest.add(std::move(items[i]), Span{spans[i].top - at, spans[i].bottom - at, spans[i].line});
        }
        rest.height = height - at;
        above.height = at;
        *this = std::move(above);
        return rest;
    }
};

// compile() must succeed before run(); run() may be repeated, since it resets its state at the
// start. Layout, data source and context are held by reference and must outlive the runner.
class Runner {
public:
    Runner(const Layout& layout, const DataSource& data, const ReportContext& context)
        : layout_(layout), data_(data), context_(context) {}

    Status compile();
    void run(int pageTotal, Document& out, const PageSink* sink = nullptr);
    bool needsPageTotal() const { return needsPageTotal_; }

private:
    const Layout& layout_;
    const DataSource& data_;
    const ReportContext& context_;

    std::vector<Obj> objs_;
    std::vector<Band> bands_;
    int single_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1}; // first band of each code
    std::vector<int> groupHeaders_;                        // by level, outermost first
    std::vector<int> groupFooters_;                        // by level, outermost first
    std::vector<Total> totals_;
    bool needsPageTotal_ = false;

    // Page geometry.
    double paperW_ = units::a4Width, paperH_ = units::a4Height;
    double left_ = 0, top_ = 0, bottom_ = 0;
    int ncol_ = 1;
    double colW_ = 0, gap_ = 0;
    bool across_ = false;
    // limit_ is the lower edge for bands in a column; the column footer stands between it and
    // pageFooterTop_. run() sets both.
    double pageFooterTop_ = 0, limit_ = 0;

    // Run state.
    Document* doc_ = nullptr;
    const PageSink* sink_ = nullptr; // takes each finished page, when set
    bool stopped_ = false;           // the sink asked to stop
    EvalEnv env_;
    int col_ = 0;
    double y_ = 0, colTop_ = 0, rowHeight_ = 0;
    // areaEmpty_ speaks of the page's body, columnEmpty_ of the current column. They prevent
    // breaks that would only leave an empty page or column behind.
    bool areaEmpty_ = true, columnEmpty_ = true;
    // The last row handled, -1 before the first. Footers are evaluated with it, because the row
    // that causes a break already belongs to what follows.
    int lastRow_ = -1;
    Laid scratch_; // the band prepare() laid out last

    Status broken(int record, const Status& why) const;
    const Band* band(BandCode code) const {
        const int i = single_[int(code)];
        return i < 0 ? nullptr : &bands_[i];
    }
    double prepare(const Band& b, int row);
    void commit(Laid& band, double x, double y);
    void commit(double x, double y) { commit(scratch_, x, y); }
    void beginPage(int row);
    void endPage();
    void newPage(int row) {
        endPage();
        beginPage(row);
    }
    void finishRow();
    void nextArea(int row);
    bool cutsHere(double h) const;
    void makeRoom(double h, bool fullRow, int row);
    void place(bool fullRow, int row);
    void flow(const Band* b, int row, bool fullRow);
    void printDetail(int row);
    void accumulate(int row);
    void resetTotals(int fromLevel);
    QString groupKey(int level, int row);
    // Columns count from 0: with left_ 500, colW_ 2000 and gap_ 100, column 2 starts at 500 + 2 *
    // 2100 = 4700.
    double colX(int c) const { return left_ + c * (colW_ + gap_); }
};

Status Runner::broken(int record, const Status& why) const {
    return Status::failure(QStringLiteral("Berichtsdatei %1 ist fehlerhaft.").arg(layout_.displayName()),
                           QStringLiteral("Datensatz %1: %2").arg(record + 1).arg(why.detail));
}

Status Runner::compile() {
    const QList<Record>& recs = layout_.records();
    const Record& head = *layout_.header();
    paperW_ = head.paperwidth > 0 ? head.paperwidth : units::a4Width;
    paperH_ = head.paperheight > 0 ? head.paperheight : units::a4Height;
    // Landscape swaps only a portrait size; paper given wider than high stays as it is.
    if (head.orientation == 1 && paperW_ < paperH_)
        std::swap(paperW_, paperH_);
    left_ = head.hpos;
    top_ = head.topmargin;
    bottom_ = head.bottommargin;
    ncol_ = std::max(1, int(head.vpos));
    colW_ = head.width > 0 ? head.width : paperW_ - left_ - head.rightmargin;
    gap_ = head.height;
    // With a single column the run takes the path down the column, which unlike filling across can
    // cut bands.
    across_ = head.bottom && ncol_ > 1;

    // Bands stack in record order; every object sits in the band that holds its vpos.
    const BandPlan plan = planBands(layout_);
    // bands_ gets one entry per plan entry in the same order, so the owner index found for objects
    // below fits plan.starts and bands_ alike.
    for (int i : plan.records) {
        const Record& r = recs[i];
        Band b;
        b.code = BandCode(r.objcode);
        b.height = r.height;
        b.newpage = r.newpage;
        Status s = CompiledCondition::compile(r.printwhen, data_, context_, b.when);
        if (!s)
            return broken(i, s);
        if (b.code == BandCode::GroupHeader) {
            s = Expr::compile(r.expr, data_, context_, b.group);
            if (!s)
                return broken(i, s);
        }
        const int index = int(bands_.size());
        // Footers are put in front because they mirror the headers: in the order header 1, header
        // 2, detail, footer 2, footer 1, both lists end up with the outermost group at index 0.
        if (b.code == BandCode::GroupHeader)
            groupHeaders_.push_back(index);
        else if (b.code == BandCode::GroupFooter)
            groupFooters_.insert(groupFooters_.begin(), index);
        else if (single_[int(b.code)] < 0)
            single_[int(b.code)] = index;
        needsPageTotal_ = needsPageTotal_ || b.when.usesPageTotal();
        bands_.push_back(std::move(b));
    }

    const QString folder = QFileInfo(layout_.path()).absolutePath();
    for (int i = 0; i < recs.size(); ++i) {
        const Record& r = recs[i];
        if (r.objtype == ObjType::Band || r.objtype == ObjType::Header)
            continue;
        const int owner = plan.ownerOf(r.vpos);
        if (owner < 0)
            continue;
        Obj o;
        o.objtype = r.objtype;
        o.x = r.hpos;
        o.y = r.vpos - plan.starts[owner];
        o.w = r.width;
        o.h = r.height;
        // Nothing is lost below its band: clipped to it, or moved up into it.
        fitIntoBand(o.y, o.h, neededHeight(r), bands_[owner].height);
        o.font = FontSpec{familyForFace(r.fontface), r.fontstyle, r.fontsize};
        o.align = r.align == QLatin1String("right")    ? Align::Right
                  : r.align == QLatin1String("center") ? Align::Center
                                                       : Align::Left;
        o.stretch = r.stretch;
        if (r.pen > 0)
            o.pen = r.pen;
        o.picture = r.format;
        Status s = CompiledCondition::compile(r.printwhen, data_, context_, o.when);
        if (!s)
            return broken(i, s);
        if (r.objtype == ObjType::Text || r.objtype == ObjType::Field) {
            // Loading fonts here makes a failure show before the first page is begun, and
            // prepare() can measure text without checking.
            Status f = Fonts::instance().load(o.font.family, o.font.style);
            if (!f)
                return f;
        }
        if (r.objtype == ObjType::Text) {
            o.literal = r.expr;
        } else if (r.objtype == ObjType::Field) {
            s = Expr::compile(r.expr, data_, context_, o.expr);
            if (!s)
                return broken(i, s);
            if (!r.total.isEmpty()) {
                Total t;
                t.type = r.total;
                t.expr = o.expr;
                // The reset becomes a number: 0 for the report, -1 for the page, n for group n.
                // endPage() looks for -1, and resetTotals() compares the group numbers.
                t.reset = r.reset == QLatin1String("report") ? 0
                          : r.reset == QLatin1String("page") ? -1
                                                             : r.reset.mid(5).toInt();
                o.total = int(totals_.size());
                totals_.push_back(t);
                bands_[owner].hasTotals = true;
            }
        } else if (r.objtype == ObjType::Picture) {
            o.imagePath = QDir(folder).filePath(r.picture);
            // Asks for the size without decoding the whole picture where the format allows it.
            // Skipping empty sizes also keeps zero out of the divisions in prepare().
            const QSize size = QImageReader(o.imagePath).size();
            if (size.isEmpty())
                continue; // a missing picture leaves its place empty
            o.imageW = size.width();
            o.imageH = size.height();
        }
        needsPageTotal_ = needsPageTotal_ || o.expr.usesPageTotal() || o.when.usesPageTotal();
        bands_[owner].objs.push_back(int(objs_.size()));
        objs_.push_back(std::move(o));
    }
    return Status::success();
}

// Lays a band out into scratch_ (band-local coordinates); answers its height, or -1 when its
// print-when condition suppresses it.
double Runner::prepare(const Band& b, int row) {
    scratch_.clear();
    env_.row = row;
    if (!b.when.isEmpty() && !b.when.holds(env_))
        return -1;
    double height = b.height;
    Fonts& fonts = Fonts::instance();
    for (int index : b.objs) {
        const Obj& o = objs_[index];
        if (!o.when.isEmpty() && !o.when.holds(env_))
            continue;
        switch (o.objtype) {
        case ObjType::Text:
        case ObjType::Field: {
            // A total prints its running value, not the expression for this row, so the row must
            // be accumulated before the band is laid out for good.
            const QString text =
                o.objtype == ObjType::Text
                    ? o.literal
                    : format::apply(o.total >= 0 ? totals_[o.total].value() : o.expr.eval(env_), o.picture);
            if (text.isEmpty())
                break;
            const double asc = fonts.ascent(o.font);
            const double lh = fonts.lineHeight(o.font);
            QStringList lines;
            double single = -1;
            // Text without a line break that fits, or has no width to fit into, stays one line and
            // keeps the width measured here. A single of -1 means that each line is measured
            // later.
            if (!text.contains(u'\n')) {
                single = fonts.textWidth(o.font, text);
                if (single <= o.w + units::epsilon || o.w <= 0)
                    lines.append(text);
            }
            if (lines.isEmpty()) {
                lines = wrapText(o.font, text, o.w);
                single = -1;
            }
            qsizetype visible = lines.size();
            // Text that does not stretch shows whole lines only, but at least one. With a line
            // height of 200, an h of 500 shows 2 lines of a longer text and an h of 100 still
            // shows 1.
            if (!o.stretch)
                visible = std::max<qsizetype>(
                    1, std::min<qsizetype>(visible, qsizetype((o.h + units::epsilon) / lh)));
            for (qsizetype i = 0; i < visible; ++i) {
                TextItem t;
                t.text = lines[i];
                t.font = o.font;
                t.width = single >= 0 ? single : fonts.textWidth(o.font, t.text);
                t.x = o.align == Align::Left    ? o.x
                      : o.align == Align::Right ? o.x + o.w - t.width
                                                : o.x + (o.w - t.width) / 2;
                const double top = o.y + double(i) * lh;
                t.baseline = top + asc;
                scratch_.add(std::move(t), Span{top, top + lh, o.stretch});
            }
            // The band grows to the end of the last line and never drops below its designed
            // height. Objects beneath the text keep their places.
            if (o.stretch)
                height = std::max(height, o.y + double(visible) * lh);
            break;
        }
        case ObjType::Line:
            // The longer side gives the direction. A horizontal line ignores its h, and its span
            // has no height, so it never blocks a cut.
            if (o.w >= o.h)
                scratch_.add(LineItem{o.x, o.y, o.x + o.w, o.y, o.pen}, Span{o.y, o.y});
            else
                scratch_.add(LineItem{o.x, o.y, o.x, o.y + o.h, o.pen}, Span{o.y, o.y + o.h});
            break;
        case ObjType::Box:
            scratch_.add(BoxItem{o.x, o.y, o.w, o.h, o.pen}, Span{o.y, o.y + o.h});
            break;
        case ObjType::Picture: {
            // The smaller ratio keeps the proportions: a picture of 400 by 200 in a place of 2000
            // by 2000 is scaled by 5 to 2000 by 1000, at the top left.
            const double scale = std::min(o.w / o.imageW, o.h / o.imageH);
            scratch_.add(ImageItem{o.imagePath, o.x, o.y, o.imageW * scale, o.imageH * scale},
                         Span{o.y, o.y + o.imageH * scale});
            break;
        }
        default:
            break;
        }
    }
    scratch_.height = height;
    return height;
}

void Runner::commit(Laid& band, double x, double y) {
    std::vector<Item>& items = doc_->pages.back().items;
    for (Item& item : band.items) {
        shift(item, x, y);
        items.push_back(std::move(item));
    }
    band.clear();
}

// The title comes on page 1 only and above the page header. Bands suppressed by their condition
// take no height, and the column area starts below whatever was printed. The page number is set
// first because these bands may use it.
void Runner::beginPage(int row) {
    doc_->pages.emplace_back();
    env_.pageNo = int(doc_->pages.size());
    y_ = top_;
    if (env_.pageNo == 1) {
        if (const Band* title = band(BandCode::Title)) {
            const double h = prepare(*title, row);
            if (h >= 0) {
                commit(left_, y_);
                y_ += h;
            }
        }
    }
    if (const Band* ph = band(BandCode::PageHeader)) {
        const double h = prepare(*ph, row);
        if (h >= 0) {
            commit(left_, y_);
            y_ += h;
        }
    }
    if (const Band* ch = band(BandCode::ColumnHeader)) {
        double most = 0;
        for (int c = 0; c < ncol_; ++c) {
            const double h = prepare(*ch, row);
            if (h >= 0) {
                commit(colX(c), y_);
                most = std::max(most, h);
            }
        }
        y_ += most;
    }
    colTop_ = y_;
    col_ = 0;
    rowHeight_ = 0;
    areaEmpty_ = columnEmpty_ = true;
}

void Runner::endPage() {
    finishRow();
    if (const Band* cf = band(BandCode::ColumnFooter)) {
        for (int c = 0; c < ncol_; ++c) {
            if (prepare(*cf, lastRow_) >= 0)
                commit(colX(c), limit_);
        }
    }
    if (const Band* pf = band(BandCode::PageFooter)) {
        if (prepare(*pf, lastRow_) >= 0)
            commit(left_, pageFooterTop_);
    }
    // Page totals are cleared only now, as the footers above may still print them.
    for (Total& t : totals_) {
        if (t.reset == -1)
            t.clear();
    }
    // The sink gets the page while it is the last one. Its items are dropped afterwards, but the
    // empty page stays in the list, because beginPage() takes the page number from the list's
    // size. After the sink answers false it is not called again.
    if (sink_ && !stopped_) {
        Page& page = doc_->pages.back();
        stopped_ = !(*sink_)(page, *doc_);
        page.items = {};
    }
}

void Runner::finishRow() {
    if (across_ && col_ > 0) {
        y_ += rowHeight_;
        col_ = 0;
        rowHeight_ = 0;
    }
}

void Runner::nextArea(int row) {
    if (!across_ && col_ + 1 < ncol_) {
        ++col_;
        y_ = colTop_;
        columnEmpty_ = true;
    } else {
        newPage(row);
    }
}

// True when the band just prepared does not fit the rest of the column but can start here and
// be cut between lines of its stretching text.
bool Runner::cutsHere(double h) const {
    return !across_ && y_ + h > limit_ + units::epsilon && scratch_.lastCutWithin(limit_ - y_) > 0;
}

void Runner::makeRoom(double h, bool fullRow, int row) {
    const bool tooHigh = y_ + h > limit_ + units::epsilon;
    if (across_) {
        if (fullRow)
            finishRow();
        // Filling across, a page break waits for the start of a row, so labels already begun
        // beside each other stay on one page.
        if (col_ == 0 && tooHigh && !areaEmpty_)
            newPage(row);
        return;
    }
    // An empty column is not left even when the band is too high; place() then cuts the band or
    // prints it as it is.
    if (tooHigh && !columnEmpty_)
        nextArea(row);
}

// Places the band just prepared. Down the columns, a band taller than the rest of the column is
// cut at the lowest line of its stretching text that still fits and goes on in the next column
// or page, as often as it takes. A band that cannot be cut within a whole column is cut below
// its first line or, without any line to cut below, printed as it is.
void Runner::place(bool fullRow, int row) {
    if (across_ && fullRow)
        finishRow();
    if (!across_) {
        // Moved out of scratch_ because nextArea() may start a page, whose own bands are prepared
        // there.
        Laid band = std::move(scratch_);
        // Take 900 of text in lines of 100, with 350 left here and 500 in each later column: 300
        // goes here, 500 into the next, and the last 100 leaves the loop for the commit below.
        while (y_ + band.height > limit_ + units::epsilon) {
            double at = band.lastCutWithin(limit_ - y_);
            // Only an empty column may be overrun. Otherwise at stays 0 and the whole band moves
            // to a fresh column first, so each round cuts something, reaches an empty column or
            // ends the loop.
            if (at <= 0 && columnEmpty_)
                at = band.firstCut();
            if (at <= 0 && columnEmpty_)
                break;
            if (at > 0) {
                Laid rest = band.splitAt(at);
                commit(band, colX(col_), y_);
                areaEmpty_ = columnEmpty_ = false;
                band = std::move(rest);
            }
            nextArea(row);
        }
        scratch_ = std::move(band);
    }
    // Must be read before commit(), which clears scratch_ and its height.
    const double h = scratch_.height;
    commit(colX(col_), y_);
    if (across_ && !fullRow) {
        rowHeight_ = std::max(rowHeight_, h);
        // With three columns the third label brings col_ to 3, and the next row starts below the
        // highest of the three.
        if (++col_ == ncol_) {
            y_ += rowHeight_;
            col_ = 0;
            rowHeight_ = 0;
        }
    } else {
        y_ += h;
    }
    areaEmpty_ = columnEmpty_ = false;
}

// Prints a band other than the detail; a missing or suppressed one changes nothing. A band that
// can be cut here skips makeRoom(), so its first lines fill the rest of the column.
void Runner::flow(const Band* b, int row, bool fullRow) {
    if (!b)
        return;
    const double h = prepare(*b, row);
    if (h < 0)
        return;
    const int page = env_.pageNo;
    if (!cutsHere(h))
        makeRoom(h, fullRow, row);
    // A new page has laid out its own bands meanwhile (and changed _pageno).
    if (page != env_.pageNo)
        prepare(*b, row);
    place(fullRow, row);
}

void Runner::accumulate(int row) {
    env_.row = row;
    for (Total& t : totals_)
        t.add(t.expr.isEmpty() ? QVariant() : t.expr.eval(env_));
}

// The order of steps matters. Room is made before the row is added, so the footers of a page ended
// by makeRoom() do not count a row that prints on the next. Then the row is added, and a band with
// totals is prepared again to show them with this row. A row whose detail is suppressed still
// counts.
void Runner::printDetail(int row) {
    const Band* d = band(BandCode::Detail);
    const double h = d ? prepare(*d, row) : -1;
    if (h < 0) {
        accumulate(row);
        lastRow_ = row;
        return;
    }
    const int page = env_.pageNo;
    if (!cutsHere(h))
        makeRoom(h, false, row);
    accumulate(row);
    lastRow_ = row;
    if (d->hasTotals || page != env_.pageNo)
        prepare(*d, row);
    place(false, row);
}

// Group numbers count from 1: a fromLevel of 2 clears the totals of group2 and deeper. run()
// passes at least 1, so report and page totals stay.
void Runner::resetTotals(int fromLevel) {
    for (Total& t : totals_) {
        if (t.reset >= fromLevel)
            t.clear();
    }
}

// Keys are compared as text, so values that defaultText() shows alike fall into the same group.
QString Runner::groupKey(int level, int row) {
    env_.row = row;
    return format::defaultText(bands_[groupHeaders_[level]].group.eval(env_));
}

void Runner::run(int pageTotal, Document& out, const PageSink* sink) {
    doc_ = &out;
    sink_ = sink;
    stopped_ = false;
    out.pages.clear();
    out.pageWidth = paperW_;
    out.pageHeight = paperH_;
    env_ = EvalEnv();
    env_.data = &data_;
    env_.pageTotal = pageTotal;
    env_.date = context_.runDate();
    // Totals left by a counting pass must not carry over into the second run.
    for (Total& t : totals_)
        t.clear();
    const Band* pf = band(BandCode::PageFooter);
    const Band* cf = band(BandCode::ColumnFooter);
    // With paperH_ 10000, a bottom margin of 500, a page footer of 300 and a column footer of 200,
    // pageFooterTop_ is 9200 and limit_ 9000. The space stays reserved even where a condition
    // suppresses the footer.
    pageFooterTop_ = paperH_ - bottom_ - (pf ? pf->height : 0);
    limit_ = pageFooterTop_ - (cf ? cf->height : 0);
    lastRow_ = -1;

    const int rows = data_.rowCount();
    const int levels = int(groupHeaders_.size());
    beginPage(rows > 0 ? 0 : -1);
    std::vector<QString> keys(levels);
    for (int row = 0; row < rows && !stopped_; ++row) {
        // The outermost level whose key differs, or -1 for none; row 0 opens all levels. The loop
        // goes on after a hit because the next row needs the complete set of keys.
        int changed = row == 0 ? 0 : -1;
        std::vector<QString> now(levels);
        for (int k = 0; k < levels; ++k) {
            now[k] = groupKey(k, row);
            if (changed < 0 && row > 0 && now[k] != keys[k])
                changed = k;
        }
        keys = std::move(now);
        if (changed >= 0 && levels > 0) {
            // Footers close from the innermost level outwards, and totals are cleared only after
            // they have printed. With three levels and changed at 1, the footers at indexes 2 and
            // 1 print, then resetTotals(2) clears group2 and group3.
            if (row > 0) {
                for (int k = levels - 1; k >= changed; --k)
                    flow(&bands_[groupFooters_[k]], lastRow_, true);
                resetTotals(changed + 1);
            }
            // A group that asks for its own page starts one; headers stay with the first detail.
            bool breakPage = false;
            double needed = 0;
            // A change on an outer level opens the inner groups again, even where their own key
            // stayed the same.
            for (int k = changed; k < levels; ++k) {
                const Band& gh = bands_[groupHeaders_[k]];
                breakPage = breakPage || gh.newpage;
                needed += std::max(0.0, prepare(gh, row));
            }
            // The first detail comes along as far as it must stay in one piece.
            if (const Band* d = band(BandCode::Detail); d && prepare(*d, row) >= 0)
                needed += scratch_.firstPiece();
            // An empty page body already gives the group its own page, so no blank page precedes
            // the first one.
            if (breakPage && !areaEmpty_)
                newPage(row);
            else
                makeRoom(needed, true, row);
            for (int k = changed; k < levels; ++k)
                flow(&bands_[groupHeaders_[k]], row, true);
        }
        printDetail(row);
    }
    // No reset follows these last footers, so the summary can still print the final group's
    // totals. After a stop they are laid out too, but no page reaches the sink any more.
    if (rows > 0) {
        for (int k = levels - 1; k >= 0; --k)
            flow(&bands_[groupFooters_[k]], lastRow_, true);
    }
    if (const Band* sum = band(BandCode::Summary)) {
        if (sum->newpage && !areaEmpty_)
            newPage(lastRow_);
        flow(sum, lastRow_, true);
    }
    endPage();
    doc_ = nullptr;
    sink_ = nullptr;
}

} // namespace

namespace {

// Errors from validating and compiling return before out is touched, so the caller's document
// stays as it was.
Status paginateInto(const Layout& layout, const DataSource& data, const ReportContext& context, Document& out,
                    const PageSink* sink) {
    Status valid = layout.validate();
    if (!valid)
        return valid;
    Runner runner(layout, data, context);
    Status s = runner.compile();
    if (!s)
        return s;
    out = Document();
    out.title = QFileInfo(layout.path()).completeBaseName();
    if (!runner.needsPageTotal()) {
        runner.run(0, out, sink);
        return Status::success();
    }
    // The counting pass works with a page total of 0 and without the sink, which therefore
    // receives pages of the second pass only. run() clears the counted pages itself.
    runner.run(0, out);
    const int total = int(out.pages.size());
    runner.run(total, out, sink);
    return Status::success();
}

} // namespace

Status paginate(const Layout& layout, const DataSource& data, const ReportContext& context, Document& out) {
    return paginateInto(layout, data, context, out, nullptr);
}

// Pages are handed over as they are finished, so out ends up with the title, the paper size and
// pages without items.
Status paginate(const Layout& layout, const DataSource& data, const ReportContext& context, Document& out,
                const PageSink& sink) {
    return paginateInto(layout, data, context, out, &sink);
}

} // namespace report
