/*
 * Lays a report out as pages of drawing operations measured in millimetres. Builder walks the
 * title, the nested groups, the detail rows and the summary; renderBand draws each band relative
 * to its own corner, and place() puts the result at the running height y_, breaking the page or
 * cutting the band with splitAt when it does not fit. Subreports follow the band that holds them
 * through the same path. Open groups sit in active_ so that a new page can repeat their headers.
 * Page numbers are written last, once the page count is known.
 */
#include "platform/report/layout.h"

#include "platform/report/number_format.h"
#include "platform/report/text_metrics.h"

#include <algorithm>
#include <cmath>

namespace rpt {
namespace {

// Slack for sums of doubles: a band ending at 280.005 still fits a limit of 280, where an exact
// test would break the page.
constexpr double kEps = 0.01; // mm

// A band printed for one row: its drawing relative to its own top-left corner.
struct Placed {
    // When false, the band takes no space and its subreports are not printed either.
    bool visible = true;
    double height = 0;
    std::vector<DrawOp> ops;
    // Not part of ops: placeBand lays these out after the band itself, so they can run over pages
    // on their own.
    std::vector<std::shared_ptr<Body>> subreports;
};

// Rows belong to one group while this text stays the same. NULL gets a control character as its
// key, so a run of NULLs forms a group apart from empty text.
QString groupKey(const RowSource &rows, int row, const QString &field)
{
    const QVariant v = rows.value(row, field);
    if (!v.isValid() || v.isNull()) return QStringLiteral("\x01");
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString();
    return v.toString();
}

// Decides by the stored type, not the content: the text "12" is not a number here.
bool isNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType() == QMetaType::fromType<Money>()) return true;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

DrawOp lineOp(QRectF r, const QColor &color, double width)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.rect = r;
    op.pen = color;
    op.penWidth = width;
    return op;
}

DrawOp boxOp(QRectF r, const QColor &fill, const QColor &border, double width)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Box;
    op.rect = r;
    op.fill = fill;
    op.pen = border;
    op.penWidth = width;
    return op;
}

// What a text element shows, and the number behind it.
struct Content {
    QString text;
    // Invalid unless the content is numeric, so later users of the run can tell figures from plain
    // text.
    QVariant value;
};

// An element with its own source reads that source's first row, or sums all of it; without one it
// uses the scope of the band being printed. For a page number the result is still the raw pattern.
Content contentOf(const Element &e, const Scope &scope)
{
    switch (e.kind) {
    case Element::Kind::Text:
    case Element::Kind::PageNumber:
        return {e.text, QVariant()};
    case Element::Kind::Field: {
        // A misspelt field stops the report instead of printing blank. The check covers only the
        // scope's own rows, and is skipped when there are none.
        if (!e.source && scope.rows() && !scope.rows()->hasField(e.field))
            throw ReportError(QStringLiteral("Campo não encontrado: %1").arg(e.field));
        const QVariant v = e.source ? e.source->value(0, e.field) : scope.value(e.field);
        return {displayText(v, e.format), isNumber(v) ? v : QVariant()};
    }
    case Element::Kind::Sum: {
        const Money m = e.source ? sumOf(*e.source, e.field) : scope.sum(e.field);
        return {formatNumber(m, e.format), QVariant::fromValue(m)};
    }
    case Element::Kind::Computed: {
        const QVariant v = e.compute ? e.compute(scope) : QVariant();
        return {displayText(v, e.format), isNumber(v) ? v : QVariant()};
    }
    default:
        return {};
    }
}

// Draws one band for one scope on a copy of its definition, after its callback restyled it.
Placed renderBand(const Band &definition, const Scope &scope)
{
    // The callback changes this copy, so what it does for one row does not carry over to the next.
    Band band = definition;
    if (band.beforePrint) {
        BandContext ctx(band, scope);
        band.beforePrint(ctx);
    }
    Placed out;
    out.visible = band.visible;
    if (!band.visible) return out;
    out.subreports = band.subreports;

    // Hidden regions take their elements with them and, when they collapse, their height too.
    struct Span {
        double top, bottom;
    };
    std::vector<Span> collapsed;
    QStringList hidden;
    double height = band.height;
    for (const Region &r : band.regions) {
        if (r.visible) continue;
        // Upper case on both sides makes region names match whatever their case.
        hidden << r.name.toUpper();
        if (r.collapse) {
            collapsed.push_back({r.box.top(), r.box.bottom()});
            height -= r.box.height();
        }
    }
    height = std::max(0.0, height);
    // Sums the heights of the collapsed regions that end above the given top. With regions at
    // 10–20 and 30–35 collapsed, an element at 25 moves up 10, one at 40 moves up 15 and one at 5
    // stays.
    auto shiftUp = [&](double top) {
        double s = 0;
        for (const Span &span : collapsed)
            if (top >= span.bottom - kEps) s += span.bottom - span.top;
        return s;
    };

    std::vector<DrawOp> boxes, lines, images, texts;
    for (const Region &r : band.regions) {
        // A region without fill or border only groups elements and draws nothing itself.
        if (!r.visible || (!r.fill.isValid() && !r.border.isValid())) continue;
        boxes.push_back(boxOp(r.box.translated(0, -shiftUp(r.box.top())), r.fill, r.border, 0.2));
    }

    // Texts first, to learn how far growing ones push what lies under them.
    struct Grown {
        double bottom; // original bottom, after collapsing
        double growth;
    };
    std::vector<Grown> grown;
    struct Pending {
        const Element *e;
        QRectF box;
        TextRun run;
    };
    std::vector<Pending> pendingTexts;
    std::vector<std::pair<const Element *, QRectF>> others;
    for (const Element &e : band.elements) {
        // Skipped before contentOf runs, so a hidden element neither calls its compute function
        // nor fails on a missing field.
        if (!e.visible || (!e.region.isEmpty() && hidden.contains(e.region.toUpper()))) continue;
        const QRectF box = e.box.translated(0, -shiftUp(e.box.top()));
        switch (e.kind) {
        case Element::Kind::Text:
        case Element::Kind::Field:
        case Element::Kind::Sum:
        case Element::Kind::Computed:
        case Element::Kind::PageNumber: {
            const Content c = contentOf(e, scope);
            TextRun run;
            run.font = e.font;
            run.align = e.align;
            run.color = e.color;
            run.lineHeight = lineHeight(e.font);
            run.value = c.value;
            run.format = e.format;
            run.element = e.name;
            if (e.kind == Element::Kind::PageNumber) {
                // The pattern travels with the run because the page count is not known yet;
                // numberPages replaces the line set here.
                run.pagePattern = e.text;
                run.lines = QStringList{e.text};
            } else {
                run.lines = breakLines(e.font, c.text, box.width(), e.wordWrap);
            }
            QRectF r = box;
            // A stretching box 5 high with three lines of 4 needs 12, so it grows by 7 and is
            // recorded with its bottom from before the growth.
            const double needed = run.lines.size() * run.lineHeight;
            if (e.stretch) {
                if (needed > r.height()) {
                    grown.push_back({box.bottom(), needed - r.height()});
                    r.setHeight(needed);
                }
            } else if (run.lines.size() > 1) {
                // A box that does not grow shows the lines that fit in it, at least one.
                const int fit = std::max(1, static_cast<int>(std::floor((r.height() + kEps) / run.lineHeight)));
                while (run.lines.size() > fit) run.lines.removeLast();
            }
            // Kept pending because a growing text later in the list may still push this one down.
            pendingTexts.push_back({&e, r, run});
            break;
        }
        default:
            others.emplace_back(&e, box);
        }
    }
    // Takes the largest growth among the texts that end above the given top, not the sum: columns
    // side by side growing by 4 and 7 push what lies under them by 7, not 11.
    auto pushDown = [&](double top) {
        double s = 0;
        for (const Grown &g : grown)
            if (top >= g.bottom - kEps) s = std::max(s, g.growth);
        return s;
    };
    double extra = 0;
    for (Pending &p : pendingTexts) {
        // Measured from the height in the definition, so the difference holds both the push and
        // the text's own growth: pushed by 4 and grown by 7 gives 11.
        const double originalBottom = p.box.top() + p.e->box.height();
        p.box.translate(0, pushDown(p.box.top()));
        extra = std::max(extra, p.box.bottom() - originalBottom);
    }
    for (auto &[e, box] : others) {
        const double d = pushDown(box.top());
        box.translate(0, d);
        extra = std::max(extra, d);
    }
    // The growth is added even where the band had blank space under the text, so the space at its
    // foot is kept.
    out.height = height + std::max(0.0, extra);

    for (Pending &p : pendingTexts) {
        // Possible only now that the final height is known; it lets an element reach the foot of a
        // band that grew.
        if (p.e->fullHeight) p.box.setBottom(out.height);
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.rect = p.box;
        op.text = std::move(p.run);
        texts.push_back(std::move(op));
    }
    for (auto &[e, box0] : others) {
        QRectF box = box0;
        if (e->fullHeight) box.setBottom(out.height);
        switch (e->kind) {
        case Element::Kind::Line:
            lines.push_back(lineOp(box, e->color, e->penWidth));
            break;
        case Element::Kind::DoubleRule:
            // The top and bottom edges of the box become the two rules, so the box height sets the
            // distance between them.
            lines.push_back(lineOp(QRectF(box.left(), box.top(), box.width(), 0), e->color, e->penWidth));
            lines.push_back(lineOp(QRectF(box.left(), box.bottom(), box.width(), 0), e->color, e->penWidth));
            break;
        case Element::Kind::Box:
            boxes.push_back(boxOp(box, e->fill, e->border, e->penWidth));
            break;
        case Element::Kind::Image: {
            QImage picture = e->image;
            if (!e->field.isEmpty()) {
                const QVariant blob = e->source ? e->source->value(0, e->field) : scope.value(e->field);
                // Once a field is named, the element's fixed image is not used, even if the field
                // turns out to be NULL.
                picture = QImage();
                // A logo that does not decode leaves its place empty rather than stop the report.
                if (blob.isValid() && !blob.isNull()) picture.loadFromData(blob.toByteArray());
            }
            if (picture.isNull()) break;
            DrawOp op;
            op.kind = DrawOp::Kind::Image;
            op.rect = box;
            op.image = picture;
            images.push_back(std::move(op));
            break;
        }
        default:
            break;
        }
    }
    // Fills lie under rules, rules under pictures, everything under the texts.
    for (auto *part : {&boxes, &lines, &images, &texts})
        for (DrawOp &op : *part) out.ops.push_back(std::move(op));
    return out;
}

// Splits drawing at a height: what lies above goes on this page, the rest on the next.
std::pair<Placed, Placed> splitAt(const Placed &p, double avail)
{
    // Cut at the last whole line of the texts that cross the page end, so the next page goes on
    // exactly where this one stops.
    double cut = avail;
    // With 50 available, a text at 41 with lines of 4 fits two lines and asks for a cut at 49;
    // another at 42 with lines of 5 fits one and asks for 47. The lowest wins, here 47. Runs
    // without a line height are passed over, as the division needs one.
    for (const DrawOp &op : p.ops) {
        if (op.kind != DrawOp::Kind::Text || op.text.lineHeight <= 0) continue;
        const double top = op.rect.top();
        if (top >= avail - kEps || op.rect.bottom() <= avail + kEps) continue;
        const double fit = std::floor((avail - top + kEps) / op.text.lineHeight);
        cut = std::min(cut, top + fit * op.text.lineHeight);
    }
    // A cut at the very top would put nothing on this page and leave the rest as tall as before,
    // so the full height is used instead.
    if (cut < 1.0) cut = avail;
    avail = cut;
    Placed head, tail;
    head.height = avail;
    tail.height = p.height - avail;
    for (const DrawOp &op : p.ops) {
        const double top = op.rect.top();
        const double bottom = op.rect.bottom();
        if (bottom <= avail + kEps) {
            head.ops.push_back(op);
            continue;
        }
        if (top >= avail - kEps) {
            DrawOp moved = op;
            // The rest is drawn from its own top-left corner again, so positions are counted from
            // the cut.
            moved.rect.translate(0, -avail);
            tail.ops.push_back(moved);
            continue;
        }
        if (op.kind == DrawOp::Kind::Text && op.text.lines.size() > 1) {
            // Counted again because another text may have lowered the cut: in the example above,
            // the text at 41 now keeps one line, not two.
            const int fit = static_cast<int>(std::floor((avail - top + kEps) / op.text.lineHeight));
            DrawOp first = op, rest = op;
            first.text.lines = op.text.lines.mid(0, fit);
            rest.text.lines = op.text.lines.mid(fit);
            first.rect.setHeight(fit * op.text.lineHeight);
            // The remaining lines begin at the top of the next part; without the lower bound of 0
            // the text at 41 would start at 45 - 47 = -2.
            rest.rect = QRectF(op.rect.left(), std::max(0.0, top + fit * op.text.lineHeight - avail),
                               op.rect.width(), rest.text.lines.size() * op.text.lineHeight);
            if (fit > 0) head.ops.push_back(first);
            tail.ops.push_back(rest);
        } else if (op.kind == DrawOp::Kind::Box || op.kind == DrawOp::Kind::Line) {
            // Both parts keep the colours and pen, so a frame or a vertical rule carries on at the
            // top of the next page.
            DrawOp first = op, rest = op;
            first.rect.setBottom(avail);
            rest.rect = QRectF(op.rect.left(), 0, op.rect.width(), bottom - avail);
            head.ops.push_back(first);
            tail.ops.push_back(rest);
        } else {
            // What cannot be divided, such as a picture, stays whole in the part where it starts.
            head.ops.push_back(op);
        }
    }
    return {head, tail};
}

class Builder {
public:
    // Only a reference to the report is kept, so it must outlive the builder.
    explicit Builder(const Report &report) : rep_(report), size_(report.page.size()), m_(report.page.margins) {}

    Document run()
    {
        doc_.title = rep_.documentTitle;
        const RowSource *rows = rep_.rows.get();
        const int n = rows ? rows->rowCount() : 0;
        // Set before the first page starts, since page headers and footers draw from it. On every
        // page they see the first row and the range of all rows; with no rows that is row -1 and
        // the empty range 0 to -1.
        pageScope_ = Scope(rows, n > 0 ? 0 : -1, 0, n - 1);
        // The report title goes above the column header on the first page, so the header is held
        // back here and placed after it.
        startPage(false);
        placeBand(rep_.title, pageScope_);
        placeFurniture(rep_.columnHeader);
        renderBody(rep_, false);
        finishPage();
        // Must come after the last footer, which may itself hold a page number.
        numberPages();
        return std::move(doc_);
    }

private:
    struct Active {
        const Band *band;
        // Kept with the band so that a repeated header shows the values of its group, not those of
        // the row being printed.
        Scope scope;
        bool reprint;
    };
    // Sizes are enough to go back, because layout only appends pages and operations until
    // numberPages runs.
    struct Snapshot {
        size_t pages;
        size_t ops;
        double y;
        bool fresh;
        size_t active;
    };

    const Report &rep_;
    QSizeF size_;
    QMarginsF m_;
    Document doc_;
    Scope pageScope_;
    double y_ = 0;
    double bottom_ = 0;
    // True while the page holds nothing but headers. It stops a band too tall for any page from
    // asking for one new page after another.
    bool fresh_ = true;
    std::vector<Active> active_;

    Page &page() { return doc_.pages.back(); }

    // Does not check for room; the caller must have done so.
    void put(const Placed &p)
    {
        for (DrawOp op : p.ops) {
            op.rect.translate(m_.left(), y_);
            page().ops.push_back(std::move(op));
        }
        y_ += p.height;
    }

    // Goes around place(), so headers drawn while a page is starting cannot trigger another page
    // break. It also leaves fresh_ alone.
    void placeFurniture(const Band &band)
    {
        const Placed p = renderBand(band, pageScope_);
        if (p.visible) put(p);
    }

    void startPage(bool withColumnHeader)
    {
        doc_.pages.push_back(Page{size_, {}});
        y_ = m_.top();
        // The footer's space is reserved by the height in its definition, before the footer is
        // drawn.
        bottom_ = size_.height() - m_.bottom() - rep_.pageFooter.height;
        placeFurniture(rep_.pageHeader);
        if (withColumnHeader) placeFurniture(rep_.columnHeader);
        // Outer groups were pushed first, so their headers are repeated above those of inner
        // groups.
        for (const Active &a : active_) {
            if (!a.reprint) continue;
            const Placed p = renderBand(*a.band, a.scope);
            if (p.visible) put(p);
        }
        fresh_ = true;
    }

    void finishPage()
    {
        const Placed p = renderBand(rep_.pageFooter, pageScope_);
        if (!p.visible) return;
        // Jumps to the reserved space, so the footer sits at the same height however full the page
        // is.
        y_ = size_.height() - m_.bottom() - rep_.pageFooter.height;
        put(p);
    }

    void breakPage()
    {
        finishPage();
        startPage(true);
    }

    void place(Placed p)
    {
        // An empty band must not count as content, or the next band could leave a blank page
        // behind.
        if (p.height <= 0 && p.ops.empty()) return;
        if (y_ + p.height > bottom_ + kEps && !fresh_) breakPage();
        // Taller than a whole page: what does not fit goes on the following pages.
        while (y_ + p.height > bottom_ + kEps && bottom_ - y_ >= 1.0) {
            // With 200 free on each page, a band of 450 without text to adjust the cut is laid out
            // as 200, 200 and 50. The loop needs at least 1 mm of room; headers that fill a page
            // would otherwise keep it running without end.
            auto [head, tail] = splitAt(p, bottom_ - y_);
            put(head);
            breakPage();
            p = std::move(tail);
        }
        put(p);
        fresh_ = false;
    }

    void placeBand(const Band &band, const Scope &scope)
    {
        Placed p = renderBand(band, scope);
        if (!p.visible) return;
        // Taken before the band is moved into place().
        const auto subs = p.subreports;
        place(std::move(p));
        for (const auto &sub : subs) {
            if (!sub) continue;
            if (!fresh_ && sub->gapBefore > 0) {
                // The gap separates a subreport from what is above it, so it is dropped at the top
                // of a page, and a gap that does not fit becomes a page break.
                if (y_ + sub->gapBefore <= bottom_) y_ += sub->gapBefore;
                else breakPage();
            }
            renderBody(*sub, true);
        }
    }

    void renderBody(const Body &body, bool withTitle)
    {
        const RowSource *rows = body.rows.get();
        if (!rows) {
            // A body without a row source prints its bands once each, with an empty scope, which
            // suits fixed text.
            const Scope none;
            if (withTitle) placeBand(body.title, none);
            placeBand(body.detail, none);
            placeBand(body.summary, none);
            return;
        }
        const int n = rows->rowCount();
        if (withTitle) placeBand(body.title, Scope(rows, n > 0 ? 0 : -1, 0, n - 1));
        if (n > 0) renderRange(body, 0, 0, n - 1);
        // Printed even when there are no rows, then with row -1; otherwise it stands on the last
        // row with the whole range for its sums.
        placeBand(body.summary, Scope(rows, n - 1, 0, n - 1));
    }

    // Each level splits its range into runs of equal keys and hands every run to renderGroup,
    // which comes back here one level deeper; past the last group the rows print as details. Only
    // neighbouring rows are compared, so the rows must arrive sorted by the group fields: keys A,
    // A, B, A make three groups.
    void renderRange(const Body &body, size_t level, int first, int last)
    {
        const RowSource &rows = *body.rows;
        if (level == body.groups.size()) {
            for (int i = first; i <= last; ++i) placeBand(body.detail, Scope(&rows, i, first, last));
            return;
        }
        const Group &g = body.groups[level];
        int i = first;
        while (i <= last) {
            const QString key = groupKey(rows, i, g.field);
            int j = i;
            while (j < last && groupKey(rows, j + 1, g.field) == key) ++j;
            renderGroup(body, level, i, j);
            i = j + 1;
        }
    }

    void renderGroup(const Body &body, size_t level, int first, int last)
    {
        const Group &g = body.groups[level];
        const RowSource *rows = body.rows.get();
        auto print = [&] {
            const Scope head(rows, first, first, last);
            placeBand(g.header, head);
            // Pushed only after the header is placed, so a page break caused by the header itself
            // does not print it twice.
            active_.push_back(Active{&g.header, head, g.reprintHeader});
            renderRange(body, level + 1, first, last);
            active_.pop_back();
            // The footer reads the group's last row while the header reads its first; both sum
            // over the same range.
            placeBand(g.footer, Scope(rows, last, first, last));
        };
        // On a fresh page there is nothing to gain by moving the group, so it prints straight
        // away.
        if (!g.keepTogether || fresh_) {
            print();
            return;
        }
        // The group is printed as a trial and undone if it crossed a page. Its beforePrint and
        // compute callbacks then run again, so one that counts or adds up in outside state would
        // count those rows twice.
        const Snapshot s = snapshot();
        print();
        if (doc_.pages.size() == s.pages) return;
        // It ran onto another page: start it on a page of its own instead.
        restore(s);
        breakPage();
        // Not checked again: a group longer than a page simply runs on.
        print();
    }

    Snapshot snapshot() const
    {
        return Snapshot{doc_.pages.size(), doc_.pages.back().ops.size(), y_, fresh_, active_.size()};
    }

    void restore(const Snapshot &s)
    {
        doc_.pages.resize(s.pages);
        // Also removes the footer that finishPage added to this page; breakPage draws it anew.
        page().ops.resize(s.ops);
        y_ = s.y;
        fresh_ = s.fresh;
        active_.resize(s.active);
        bottom_ = size_.height() - m_.bottom() - rep_.pageFooter.height;
    }

    // In a pattern, %1 is the page and %2 the count: "%1/%2" on the third of 12 pages becomes
    // "3/12". The lines are replaced without breaking them again, so the result stays on one line.
    void numberPages()
    {
        const QString count = QString::number(doc_.pages.size());
        for (size_t p = 0; p < doc_.pages.size(); ++p) {
            for (DrawOp &op : doc_.pages[p].ops) {
                if (op.kind != DrawOp::Kind::Text || op.text.pagePattern.isEmpty()) continue;
                QString t = op.text.pagePattern;
                t.replace(QLatin1String("%1"), QString::number(p + 1));
                t.replace(QLatin1String("%2"), count);
                op.text.lines = QStringList{t};
            }
        }
    }
};

} // namespace

// Each call uses a new Builder, as run() moves its document out. A ReportError passes to the
// caller, with no partial document returned.
Document buildPages(const Report &report)
{
    return Builder(report).run();
}

} // namespace rpt
