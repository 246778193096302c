#include "platform/report/page.h"

#include <algorithm>

namespace rpt {

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Kind::Text) out << op.text.text();
    return out;
}

std::vector<TextHit> Document::find(const QString &needle) const
{
    std::vector<TextHit> hits;
    if (needle.isEmpty()) return hits;
    for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
        const auto &ops = pages[static_cast<size_t>(p)].ops;
        std::vector<TextHit> onPage;
        for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
            const DrawOp &op = ops[static_cast<size_t>(i)];
            if (op.kind == DrawOp::Kind::Text && op.text.text().contains(needle, Qt::CaseInsensitive))
                onPage.push_back(TextHit{p, i, op.rect});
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
