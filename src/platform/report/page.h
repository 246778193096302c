#pragma once
// Built pages: drawing operations in millimetres from the page's top-left corner, texts already
// broken into lines. Preview, search, PDF, spreadsheet and printer read the same pages.

#include "platform/report/report.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <vector>

namespace rpt {

struct TextRun {
    QStringList lines;
    Font font;
    Align align = Align::Left;
    QColor color = Qt::black;
    double lineHeight = 0;   // mm
    QVariant value;          // the number behind a formatted amount, for spreadsheets
    QString format;
    QString element;         // name of the element that printed it
    QString pagePattern;     // page number text: "%1" page, "%2" page count
    QString text() const { return lines.join(QLatin1Char(' ')); }
};

struct DrawOp {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;             // Line: from the top-left to the bottom-right corner
    QColor fill;             // Box
    QColor pen = Qt::black;  // Line, Box outline (invalid: none)
    double penWidth = 0.2;   // mm
    QImage image;
    TextRun text;
};

struct Page {
    QSizeF size;             // mm
    std::vector<DrawOp> ops;
    QStringList texts() const;
};

struct TextHit {
    int page = -1;
    int op = -1;
    QRectF rect;
};

struct Document {
    QString title;
    std::vector<Page> pages;
    // Texts that contain the needle, without regard to case, page by page and top to bottom.
    std::vector<TextHit> find(const QString &needle) const;
};

} // namespace rpt
