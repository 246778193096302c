/*
 * Measures text with Qt at a large pixel size and scales the result to millimetres, then uses
 * those widths to break paragraphs into lines. Measuring goes through a shared cache of metrics,
 * one entry per family, size, bold and italic.
 */
#include "platform/report/text_metrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <memory>

namespace rpt {
namespace {

// Measured at 100 pixels per point: large enough that hinting plays no part, so widths scale
// exactly to any device.
constexpr double kPixelsPerPoint = 100.0;
// One point is 25.4 / 72 mm, so a pixel is about 0.00353 mm and an advance of 1000 pixels gives
// 3.53 mm.
constexpr double kMmPerPixel = 25.4 / 72.0 / kPixelsPerPoint;

const QFontMetricsF &metrics(const Font &font)
{
    // The shared_ptr keeps each metrics object in place when the hash grows, so references already
    // returned stay valid. There is no lock.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(font.family).arg(font.size).arg(font.bold).arg(font.italic);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont f = qtFont(font, 12);
        // Replaces the 12 points given above: a 10-point font is measured at 1000 pixels. Qt
        // rejects a pixel size of zero, hence the minimum of 1.
        f.setPixelSize(qMax(1, qRound(font.size * kPixelsPerPoint)));
        it = cache.insert(key, std::make_shared<QFontMetricsF>(f));
    }
    return *it.value();
}

QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

} // namespace

QFont qtFont(const Font &font, double pointSize)
{
    QFont f(font.family);
    f.setPointSizeF(pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double textWidth(const Font &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text) * kMmPerPixel;
}

double lineHeight(const Font &font)
{
    return metrics(font).lineSpacing() * kMmPerPixel;
}

QStringList breakLines(const Font &font, const QString &text, double width, bool wordWrap)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    const QStringList paragraphs = text.split(lineEnds);
    if (!wordWrap) return paragraphs;
    QStringList out;
    for (const QString &para : paragraphs) {
        QString line;
        qsizetype i = 0;
        const qsizetype n = para.size();
        // The paragraph's leading blanks are indentation and stay on its first line.
        while (i < n && para[i].isSpace()) line += para[i++];
        while (i < n) {
            QString gap;
            while (i < n && para[i].isSpace()) gap += para[i++];
            QString word;
            while (i < n && !para[i].isSpace()) word += para[i++];
            if (word.isEmpty()) break;
            const QString candidate = line + gap + word;
            // A line that is still blank takes the word whatever its width, so an overlong first
            // word does not leave an empty line before it.
            if (!rightTrimmed(line).isEmpty() && textWidth(font, candidate) > width) {
                out << rightTrimmed(line);
                // The gap is dropped at a break, so a continuation line starts with its word.
                line = word;
            } else {
                line = candidate;
            }
        }
        out << rightTrimmed(line);
    }
    return out;
}

} // namespace rpt
