#include "platform/data/columnstore.h"

#include <algorithm>
#include <cstring>

namespace data::detail {

// --- TextColumn ---------------------------------------------------------------------------

void TextColumn::resize(std::size_t rows)
{
    pos_.resize(rows, 0);
    len_.resize(rows, 0);
}

void TextColumn::clear()
{
    arena_.clear();
    pos_.clear();
    len_.clear();
    garbage_ = 0;
}

QString TextColumn::get(std::size_t row) const
{
    const std::uint32_t l = len_[row];
    const char *p = arena_.data() + pos_[row];
    if (l & kWide) {
        const std::size_t bytes = l & ~kWide;
        QString s(qsizetype(bytes / 2), Qt::Uninitialized);
        std::memcpy(s.data(), p, bytes);
        return s;
    }
    return QString::fromLatin1(p, qsizetype(l));
}

void TextColumn::place(std::size_t row, const char *bytes, std::size_t size, bool wide)
{
    garbage_ += len_[row] & ~kWide;
    pos_[row] = arena_.size();
    len_[row] = std::uint32_t(size) | (wide ? kWide : 0);
    arena_.insert(arena_.end(), bytes, bytes + size);
}

void TextColumn::set(std::size_t row, QStringView text)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    bool latin1 = true;
    for (qsizetype i = 0; i < n; ++i)
        if (u[i] > 0xFF) { latin1 = false; break; }
    if (!latin1) {
        place(row, reinterpret_cast<const char *>(u), std::size_t(n) * 2, true);
        return;
    }
    garbage_ += len_[row] & ~kWide;
    pos_[row] = arena_.size();
    len_[row] = std::uint32_t(n);
    const std::size_t at = arena_.size();
    arena_.resize(at + std::size_t(n));
    char *out = arena_.data() + at;
    for (qsizetype i = 0; i < n; ++i) out[i] = char(u[i]);
}

void TextColumn::setLatin1(std::size_t row, const char *data, std::size_t size)
{
    place(row, data, size, false);
}

void TextColumn::copyFrom(std::size_t row, const TextColumn &src, std::size_t srcRow)
{
    const std::uint32_t l = src.len_[srcRow];
    const std::size_t bytes = l & ~kWide;
    if (&src == this) {
        // The arena may move while it grows: copy the bytes out first.
        std::vector<char> tmp(arena_.begin() + std::ptrdiff_t(pos_[srcRow]),
                              arena_.begin() + std::ptrdiff_t(pos_[srcRow] + bytes));
        place(row, tmp.data(), bytes, l & kWide);
    } else {
        place(row, src.arena_.data() + src.pos_[srcRow], bytes, l & kWide);
    }
}

void TextColumn::release(std::size_t row)
{
    garbage_ += len_[row] & ~kWide;
    len_[row] = 0;
    pos_[row] = 0;
}

bool TextColumn::equal(std::size_t row, const TextColumn &o, std::size_t orow) const
{
    const std::uint32_t a = len_[row], b = o.len_[orow];
    if (a == b)
        return std::memcmp(arena_.data() + pos_[row], o.arena_.data() + o.pos_[orow], a & ~kWide) == 0;
    if ((a & kWide) == (b & kWide)) return false;
    return get(row) == o.get(orow);
}

int TextColumn::compare(std::size_t row, const TextColumn &o, std::size_t orow) const
{
    const std::uint32_t a = len_[row], b = o.len_[orow];
    if (!(a & kWide) && !(b & kWide)) {
        // Latin-1 byte order is code point order.
        const auto *pa = reinterpret_cast<const unsigned char *>(arena_.data() + pos_[row]);
        const auto *pb = reinterpret_cast<const unsigned char *>(o.arena_.data() + o.pos_[orow]);
        const std::size_t n = std::min(a, b);
        const int c = n ? std::memcmp(pa, pb, n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const int c = get(row).compare(o.get(orow));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TextColumn::compactIfWorthIt()
{
    if (garbage_ < 4096 || garbage_ * 2 < arena_.size()) return;
    std::vector<char> fresh;
    fresh.reserve(arena_.size() - garbage_);
    for (std::size_t r = 0; r < pos_.size(); ++r) {
        const std::size_t bytes = len_[r] & ~kWide;
        const std::size_t at = fresh.size();
        fresh.insert(fresh.end(), arena_.begin() + std::ptrdiff_t(pos_[r]),
                     arena_.begin() + std::ptrdiff_t(pos_[r] + bytes));
        pos_[r] = at;
    }
    arena_.swap(fresh);
    garbage_ = 0;
}

// --- ColumnSet ----------------------------------------------------------------------------

void ColumnSet::reset(const std::vector<Storage> &layout)
{
    cols_.clear();
    cols_.resize(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) cols_[i].storage = layout[i];
    rows_ = 0;
}

void ColumnSet::clear()
{
    for (auto &c : cols_) {
        c.ints.clear(); c.ints.shrink_to_fit();
        c.reals.clear(); c.reals.shrink_to_fit();
        c.text.clear();
        c.bytes.clear(); c.bytes.shrink_to_fit();
        c.nulls.clear(); c.nulls.shrink_to_fit();
    }
    rows_ = 0;
}

void ColumnSet::reserve(std::size_t rows)
{
    for (auto &c : cols_) {
        c.nulls.reserve(rows);
        switch (c.storage) {
        case Storage::Int: c.ints.reserve(rows); break;
        case Storage::Real: c.reals.reserve(rows); break;
        case Storage::Text: break;
        case Storage::Bytes: c.bytes.reserve(rows); break;
        }
    }
}

std::uint32_t ColumnSet::appendRow()
{
    const std::uint32_t r = rows_++;
    for (auto &c : cols_) {
        c.nulls.push_back(true);
        switch (c.storage) {
        case Storage::Int: c.ints.push_back(0); break;
        case Storage::Real: c.reals.push_back(0); break;
        case Storage::Text: c.text.resize(rows_); break;
        case Storage::Bytes: c.bytes.emplace_back(); break;
        }
    }
    return r;
}

void ColumnSet::nullRow(std::uint32_t row)
{
    for (int c = 0; c < int(cols_.size()); ++c) setNull(c, row);
}

void ColumnSet::copyRow(std::uint32_t dst, const ColumnSet &src, std::uint32_t srcRow)
{
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        Column &d = cols_[i];
        const Column &s = src.cols_[i];
        d.nulls[dst] = s.nulls[srcRow];
        switch (d.storage) {
        case Storage::Int: d.ints[dst] = s.ints[srcRow]; break;
        case Storage::Real: d.reals[dst] = s.reals[srcRow]; break;
        case Storage::Text:
            if (s.nulls[srcRow]) d.text.release(dst);
            else d.text.copyFrom(dst, s.text, srcRow);
            break;
        case Storage::Bytes: d.bytes[dst] = s.bytes[srcRow]; break;
        }
    }
}

void ColumnSet::setNull(int c, std::uint32_t r)
{
    Column &col = cols_[std::size_t(c)];
    col.nulls[r] = true;
    switch (col.storage) {
    case Storage::Int: col.ints[r] = 0; break;
    case Storage::Real: col.reals[r] = 0; break;
    case Storage::Text: col.text.release(r); break;
    case Storage::Bytes: col.bytes[r].clear(); break;
    }
}

void ColumnSet::setInt(int c, std::uint32_t r, std::int64_t v)
{
    Column &col = cols_[std::size_t(c)];
    col.ints[r] = v;
    col.nulls[r] = false;
}

void ColumnSet::setReal(int c, std::uint32_t r, double v)
{
    Column &col = cols_[std::size_t(c)];
    col.reals[r] = v;
    col.nulls[r] = false;
}

void ColumnSet::setText(int c, std::uint32_t r, QStringView v)
{
    Column &col = cols_[std::size_t(c)];
    col.text.set(r, v);
    col.nulls[r] = false;
}

void ColumnSet::setTextLatin1(int c, std::uint32_t r, const char *data, std::size_t size)
{
    Column &col = cols_[std::size_t(c)];
    col.text.setLatin1(r, data, size);
    col.nulls[r] = false;
}

void ColumnSet::setBytes(int c, std::uint32_t r, const QByteArray &v)
{
    Column &col = cols_[std::size_t(c)];
    col.bytes[r] = v;
    col.nulls[r] = false;
}

bool ColumnSet::sameCell(int c, std::uint32_t r, const ColumnSet &o, std::uint32_t orow) const
{
    const Column &a = cols_[std::size_t(c)];
    const Column &b = o.cols_[std::size_t(c)];
    if (a.nulls[r] || b.nulls[orow]) return a.nulls[r] == b.nulls[orow];
    switch (a.storage) {
    case Storage::Int: return a.ints[r] == b.ints[orow];
    case Storage::Real: return a.reals[r] == b.reals[orow];
    case Storage::Text: return a.text.equal(r, b.text, orow);
    case Storage::Bytes: return a.bytes[r] == b.bytes[orow];
    }
    return false;
}

int ColumnSet::compareCells(int c, std::uint32_t r, const ColumnSet &o, std::uint32_t orow) const
{
    const Column &a = cols_[std::size_t(c)];
    const Column &b = o.cols_[std::size_t(c)];
    const bool na = a.nulls[r], nb = b.nulls[orow];
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (a.storage) {
    case Storage::Int: return a.ints[r] < b.ints[orow] ? -1 : (a.ints[r] > b.ints[orow] ? 1 : 0);
    case Storage::Real: return a.reals[r] < b.reals[orow] ? -1 : (a.reals[r] > b.reals[orow] ? 1 : 0);
    case Storage::Text: return a.text.compare(r, b.text, orow);
    case Storage::Bytes: {
        const int x = a.bytes[r].compare(b.bytes[orow]);
        return x < 0 ? -1 : (x > 0 ? 1 : 0);
    }
    }
    return 0;
}

void ColumnSet::compactText()
{
    for (auto &c : cols_)
        if (c.storage == Storage::Text) c.text.compactIfWorthIt();
}

std::size_t ColumnSet::bytesUsed() const
{
    std::size_t n = 0;
    for (const auto &c : cols_) {
        n += c.ints.capacity() * 8 + c.reals.capacity() * 8 + c.nulls.capacity() / 8 + c.text.bytesUsed();
        for (const auto &b : c.bytes) n += std::size_t(b.capacity()) + sizeof(QByteArray);
    }
    return n;
}

} // namespace data::detail
