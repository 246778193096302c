/*
 * Reads texts back out of built pages, for listing and for searching. Document::find tests each
 * text operation on its joined lines, lets hitRect work out where the match is drawn, and sorts
 * the hits page by page.
 */
#include "platform/report/page.h"

#include "platform/report/text_metrics.h"

#include <algorithm>

namespace rpt {

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Kind::Text) out << op.text.text();
    return out;
}

namespace {

// Where the needle is drawn: the matched part of its line, or the whole text when it runs over
// a line end.
QRectF hitRect(const DrawOp &op, const QString &needle)
{
    const TextRun &t = op.text;
    for (int i = 0; i < t.lines.size(); ++i) {
        const QString &line = t.lines[i];
        const qsizetype at = line.indexOf(needle, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        const double width = textWidth(t.font, line);
        const double start = t.align == Align::Right    ? op.rect.right() - width
                             : t.align == Align::Center ? op.rect.left() + (op.rect.width() - width) / 2
                                                        : op.rect.left();
        return QRectF(start + textWidth(t.font, line.left(at)), op.rect.top() + i * t.lineHeight,
                      textWidth(t.font, line.mid(at, needle.size())), t.lineHeight);
    }
    return op.rect;
}

} // namespace

std::vector<TextHit> Document::find(const QString &needle) const
{
    std::vector<TextHit> hits;
    if (needle.isEmpty()) return hits;
    for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
        const auto &ops = pages[static_cast<size_t>(p)].ops;
        std::vector<TextHit> onPage;
        for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
            const DrawOp &op = ops[static_cast<size_t>(i)];
            // A text gives one hit however often it holds the needle. Testing the joined lines
            // also catches a match that runs over a line break.
            if (op.kind == DrawOp::Kind::Text && op.text.text().contains(needle, Qt::CaseInsensitive))
                onPage.push_back(TextHit{p, i, hitRect(op, needle)});
        }
        // Reading order, whatever order the bands drew in.
        std::stable_sort(onPage.begin(), onPage.end(), [](const TextHit &a, const TextHit &b) {
            if (qAbs(a.rect.top() - b.rect.top()) > 0.5) return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left();
        });
        hits.insert(hits.end(), onPage.begin(), onPage.end());
    }
    return hits;
}

} // namespace rpt
