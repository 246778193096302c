#pragma once
// A band report as data: a page setup and bands of elements positioned in millimetres. The layout
// (layout.h) turns it into pages; preview, PDF, spreadsheet and printer all draw those pages.
//
// Everything a band shows is derived from the rows when the pages are built: field values, sums per
// group or per report, and computed values. Callbacks only read rows and sums and restyle a copy of
// the band, so building the pages again (preview, then PDF, then printer) gives the same pages.

#include "platform/report/rows.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <deque>
#include <functional>
#include <memory>

namespace rpt {

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
};

inline Font arial(double size, bool bold = false) { return Font{QStringLiteral("Arial"), size, bold, false}; }

enum class Align { Left, Center, Right };

class Scope;
class BandContext;
class Body;

struct Element {
    enum class Kind { Text, Field, Sum, Computed, PageNumber, Image, Line, DoubleRule, Box };

    Kind kind = Kind::Text;
    QString name;
    QRectF box;         // from the band's top-left corner; a line runs from the top-left to the bottom-right
    QString text;       // Text; PageNumber: "%1" the page, "%2" the page count
    QString field;      // Field, Sum, Image
    std::shared_ptr<const RowSource> source;          // rows other than the band's own (first row used)
    std::function<QVariant(const Scope &)> compute;   // Computed
    QString format;     // number format (number_format.h)
    Font font;
    Align align = Align::Left;
    QColor color = Qt::black;
    bool wordWrap = false;
    bool stretch = false;      // grows downwards with its wrapped lines, and the band with it
    bool fullHeight = false;   // keeps to the band's whole height when the band grows (side rules)
    QImage image;              // a fixed picture, or the field's blob (BMP, JPEG, PNG)
    QColor fill;               // Box: invalid = not filled
    QColor border = Qt::black; // Box: invalid = no outline; Line: its colour
    double penWidth = 0.2;     // mm
    bool visible = true;
    QString region;

    Element &withFormat(const QString &f) { format = f; return *this; }
    Element &aligned(Align a) { align = a; return *this; }
    Element &wrapping(bool grows = true) { wordWrap = true; stretch = grows; return *this; }
    Element &inRegion(const QString &r) { region = r; return *this; }
    Element &from(std::shared_ptr<const RowSource> rows) { source = std::move(rows); return *this; }
    Element &spanningBand() { fullHeight = true; return *this; }
};

// A part of a band that a callback can hide; when hidden with collapse, what lies under it moves up.
struct Region {
    QString name;
    QRectF box;
    QColor fill;
    QColor border;
    bool visible = true;
    bool collapse = true;
};

struct Band {
    double height = 0;
    bool visible = true;
    std::deque<Element> elements;
    std::deque<Region> regions;
    // Printed under the band's own elements, one after the other, each flowing across pages.
    std::vector<std::shared_ptr<Body>> subreports;
    std::function<void(BandContext &)> beforePrint;

    Element &add(Element e);
    Element &text(const QString &name, const QRectF &box, const QString &text, const Font &font = {},
                  Align align = Align::Left);
    Element &field(const QString &name, const QRectF &box, const QString &field, const Font &font = {},
                   Align align = Align::Left);
    Element &sum(const QString &name, const QRectF &box, const QString &field, const Font &font = {},
                 Align align = Align::Right);
    Element &computed(const QString &name, const QRectF &box, std::function<QVariant(const Scope &)> fn,
                      const Font &font = {}, Align align = Align::Right);
    Element &pageNumber(const QString &name, const QRectF &box, const QString &pattern, const Font &font = {},
                        Align align = Align::Right);
    Element &image(const QString &name, const QRectF &box, const QImage &picture);
    Element &imageField(const QString &name, const QRectF &box, const QString &field);
    Element &hline(const QString &name, double x, double y, double length, double width = 0.2);
    Element &vline(const QString &name, double x, double y, double length, double width = 0.2);
    Element &doubleRule(const QString &name, double x, double y, double length, double gap = 0.8);
    Element &box(const QString &name, const QRectF &box, const QColor &fill, const QColor &border = QColor());
    Region &region(const QString &name, const QRectF &box, const QColor &fill = QColor(),
                   const QColor &border = QColor());
    Band &withSubreport(std::shared_ptr<Body> body);

    Element *findElement(const QString &name);
    Region *findRegion(const QString &name);
};

struct Group {
    QString field;
    Band header;
    Band footer;
    bool keepTogether = false;   // moved whole to the next page when it does not fit
    bool reprintHeader = true;   // header printed again at the top of each page the group runs onto
};

// The data part of a report or of a sub-report.
class Body {
public:
    virtual ~Body() = default;

    QString name;
    std::shared_ptr<const RowSource> rows;   // none: the detail prints once
    Band title;
    Band detail;
    Band summary;
    std::deque<Group> groups;                // outermost first
    double gapBefore = 0;                    // space above it when stacked in a band

    Group &group(const QString &field);
    // Searches this body's bands, its groups and the sub-reports in them.
    Element *findElement(const QString &name);
};

struct PageSetup {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35}; // mm
    QSizeF size() const { return orientation == QPageLayout::Portrait ? QSizeF(210, 297) : QSizeF(297, 210); }
};

enum class Device { Screen, Printer };

class Report : public Body {
public:
    QString documentTitle;
    PageSetup page;
    Band pageHeader;     // every page
    Band columnHeader;   // every page, under the page header (and the title on the first page)
    Band pageFooter;     // every page, at the bottom margin
    Device device = Device::Screen;

    // An element anywhere in the report; throws ReportError when there is none of that name.
    Element &element(const QString &name);
};

// What computed values and callbacks see: the current row and the rows of the current group.
class Scope {
public:
    Scope() = default;
    Scope(const RowSource *rows, int row, int first, int last) : rows_(rows), row_(row), first_(first), last_(last) {}

    // The current row's value; invalid when there is no row.
    QVariant value(const QString &field) const;
    // Sum over the current group's rows (the whole report's in title and summary); nulls count zero.
    Money sum(const QString &field) const;
    int count() const { return rows_ && last_ >= first_ ? last_ - first_ + 1 : 0; }
    const RowSource *rows() const { return rows_; }
    int row() const { return row_; }
    int first() const { return first_; }
    int last() const { return last_; }

private:
    const RowSource *rows_ = nullptr;
    int row_ = -1;
    int first_ = 0;
    int last_ = -1;
};

Money sumOf(const RowSource &rows, const QString &field, int first = 0, int last = -1);

// A band about to print: read the scope, restyle or hide elements and regions of this copy.
class BandContext : public Scope {
public:
    BandContext(Band &band, const Scope &scope) : Scope(scope), band_(band) {}
    Element &element(const QString &name);
    Region &region(const QString &name);
    void setVisible(const QString &name, bool visible);
    Band &band() { return band_; }

private:
    Band &band_;
};

} // namespace rpt
