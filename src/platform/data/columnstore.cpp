/*
 * Keeps rows as typed columns, where a row number indexes the value array of each column's storage
 * and a parallel null flag. ColumnSet picks the array by the column's storage and hands texts to
 * TextColumn. TextColumn appends the bytes to large chunks and keeps a position and a length per
 * row. Overwriting or releasing a text only counts its old bytes as garbage, and compactText()
 * later rebuilds the columns where that pays off. Rows are added with appendRow() before a setter
 * touches them, and operations on two sets pair columns by index, so both need the same layout.
 */
#include "platform/data/columnstore.h"

#include "platform/text/cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace data::detail {

// --- TextColumn ---------------------------------------------------------------------------

void TextColumn::resize(std::size_t rows)
{
    // New rows get length 0, which reads as an empty text and needs no chunk.
    pos_.resize(rows, 0);
    len_.resize(rows, 0);
}

void TextColumn::clear()
{
    // With chunks_ empty, the next place() allocates a chunk before it looks at used_, so the
    // column can be filled again at once.
    chunks_.clear();
    used_ = bytes_ = garbage_ = 0;
    pos_.clear();
    pos_.shrink_to_fit();
    len_.clear();
    len_.shrink_to_fit();
}

// A length of 0 gives a null QString. An empty text and a NULL look the same here; only the null
// flag in ColumnSet tells them apart.
QString TextColumn::get(std::size_t row) const
{
    const std::uint32_t l = len_[row];
    if (l == 0) return QString();
    const char *p = at(pos_[row]);
    if (l & kUtf8) return QString::fromUtf8(p, qsizetype(l & ~kUtf8));
    return QString::fromLatin1(p, qsizetype(l));
}

// Appends the bytes behind the last text and points the row at them. The row's previous bytes stay
// where they are, so a source inside this same column can still be read during the copy.
void TextColumn::place(std::size_t row, const char *bytes, std::size_t size, bool utf8)
{
    garbage_ += len_[row] & ~kUtf8;
    if (size == 0) {
        pos_[row] = 0;
        len_[row] = 0;
        return;
    }
    // A text never spans two chunks. If the rest of the last chunk is too small it stays unused,
    // and a text larger than kChunk gets a chunk of exactly its own size.
    if (chunks_.empty() || used_ + size > chunks_.back().size) {
        const std::size_t n = std::max(kChunk, size);
        chunks_.push_back({std::make_unique<char[]>(n), n});
        used_ = 0;
    }
    char *dst = chunks_.back().data.get() + used_;
    std::memcpy(dst, bytes, size);
    // The high 32 bits hold the chunk index and the low 32 bits the offset in it: offset 16 in the
    // third chunk is stored as (2 << 32) | 16.
    pos_[row] = (std::uint64_t(chunks_.size() - 1) << 32) | used_;
    // The encoding flag shares the word with the length, so sizes must stay below kUtf8, and code
    // that needs the byte count masks the flag off.
    len_[row] = std::uint32_t(size) | (utf8 ? kUtf8 : 0);
    used_ += size;
    bytes_ += size;
}

void TextColumn::set(std::size_t row, QStringView text)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    // One character above 0xFF switches the whole text to UTF-8. "é" (U+00E9) is stored as one
    // byte, while a text containing "€" (U+20AC) is stored entirely as UTF-8.
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] > 0xFF) {
            const QByteArray utf8 = text.toUtf8();
            place(row, utf8.constData(), std::size_t(utf8.size()), true);
            return;
        }
    }
    // Short texts are narrowed on the stack, which saves a heap allocation per cell when many rows
    // are loaded.
    char small[256];
    if (n <= qsizetype(sizeof small)) {
        for (qsizetype i = 0; i < n; ++i) small[i] = char(u[i]);
        place(row, small, std::size_t(n), false);
        return;
    }
    const QByteArray latin1 = text.toLatin1();
    place(row, latin1.constData(), std::size_t(latin1.size()), false);
}

void TextColumn::setLatin1(std::size_t row, const char *data, std::size_t size) { place(row, data, size, false); }

void TextColumn::copyFrom(std::size_t row, const TextColumn &src, std::size_t srcRow)
{
    const std::uint32_t l = src.len_[srcRow];
    if (l == 0) {
        place(row, nullptr, 0, false);
        return;
    }
    // Chunks never move, so copying within one column is safe.
    place(row, src.at(src.pos_[srcRow]), l & ~kUtf8, l & kUtf8);
}

// Drops the row's text without touching its chunk; the space comes back only through
// compactIfWorthIt() or clear().
void TextColumn::release(std::size_t row)
{
    garbage_ += len_[row] & ~kUtf8;
    len_[row] = 0;
    pos_[row] = 0;
}

bool TextColumn::equal(std::size_t row, const TextColumn &o, std::size_t orow) const
{
    // One text has one form (Latin-1 when it can, else UTF-8), so equal texts have equal bytes.
    const std::uint32_t a = len_[row], b = o.len_[orow];
    // The flag is part of the compared word, so a Latin-1 text and a UTF-8 text of the same byte
    // count already differ here.
    if (a != b) return false;
    return a == 0 || std::memcmp(at(pos_[row]), o.at(o.pos_[orow]), a & ~kUtf8) == 0;
}

// Both paths order by UTF-16 code unit, case-sensitively and without locale rules. Two Latin-1
// texts are compared in place; otherwise both are decoded into QStrings, which costs more when
// sorting.
int TextColumn::compare(std::size_t row, const TextColumn &o, std::size_t orow) const
{
    const std::uint32_t a = len_[row], b = o.len_[orow];
    if (!(a & kUtf8) && !(b & kUtf8)) {
        // Latin-1 byte order is code point order.
        const std::size_t n = std::min(a, b);
        const int c = n ? std::memcmp(at(pos_[row]), o.at(o.pos_[orow]), n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    const int c = get(row).compare(o.get(orow));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Copies the live texts into a fresh column and drops the old chunks. Row numbers stay valid, but
// positions change, so no pointer into the old chunks may be kept across this call.
void TextColumn::compactIfWorthIt()
{
    // Both conditions must hold: at least kChunk bytes of garbage, and garbage making up half or
    // more of the bytes written. Above that minimum, 60 of 100 bytes triggers the rebuild (120 >=
    // 100) and 40 of 100 does not (80 < 100).
    if (garbage_ < kChunk || garbage_ * 2 < bytes_) return;
    TextColumn fresh;
    fresh.resize(pos_.size());
    for (std::size_t r = 0; r < pos_.size(); ++r)
        if (len_[r]) fresh.place(r, at(pos_[r]), len_[r] & ~kUtf8, len_[r] & kUtf8);
    *this = std::move(fresh);
}

std::size_t TextColumn::bytesUsed() const
{
    std::size_t n = pos_.capacity() * 8 + len_.capacity() * 4;
    for (const auto &c : chunks_) n += c.size;
    return n;
}

// --- ColumnSet ----------------------------------------------------------------------------

void ColumnSet::reset(const std::vector<Storage> &layout)
{
    // Replaces the columns themselves, unlike clear(), which empties them but keeps the layout.
    cols_.clear();
    cols_.resize(layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) cols_[i].storage = layout[i];
    rows_ = 0;
}

void ColumnSet::clear()
{
    for (auto &c : cols_) {
        c.ints32.clear(); c.ints32.shrink_to_fit();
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
        case Storage::Int32: c.ints32.reserve(rows); break;
        case Storage::Int: c.ints.reserve(rows); break;
        case Storage::Real: c.reals.reserve(rows); break;
        case Storage::Text: break;
        case Storage::Bytes: c.bytes.reserve(rows); break;
        }
    }
}

// The new row starts as NULL in all columns. Each column grows only the array of its own storage,
// keeping that array as long as nulls.
std::uint32_t ColumnSet::appendRow()
{
    const std::uint32_t r = rows_++;
    for (auto &c : cols_) {
        c.nulls.push_back(true);
        switch (c.storage) {
        case Storage::Int32: c.ints32.push_back(0); break;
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

// The destination row must already exist. No array grows here, so src may be this same set, as
// when a row is duplicated within it.
void ColumnSet::copyRow(std::uint32_t dst, const ColumnSet &src, std::uint32_t srcRow)
{
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        Column &d = cols_[i];
        const Column &s = src.cols_[i];
        d.nulls[dst] = s.nulls[srcRow];
        switch (d.storage) {
        case Storage::Int32: d.ints32[dst] = s.ints32[srcRow]; break;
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

// The value is reset along with the flag, so a NULL number holds 0 and a NULL text or byte array
// gives up its content.
void ColumnSet::setNull(int c, std::uint32_t r)
{
    Column &col = cols_[std::size_t(c)];
    col.nulls[r] = true;
    switch (col.storage) {
    case Storage::Int32: col.ints32[r] = 0; break;
    case Storage::Int: col.ints[r] = 0; break;
    case Storage::Real: col.reals[r] = 0; break;
    case Storage::Text: col.text.release(r); break;
    case Storage::Bytes: col.bytes[r].clear(); break;
    }
}

// For an Int32 column the caller must pass a value that fits 32 bits, because the cast keeps only
// the low half: 5000000000 would be stored as 705032704.
void ColumnSet::setInt(int c, std::uint32_t r, std::int64_t v)
{
    Column &col = cols_[std::size_t(c)];
    if (col.storage == Storage::Int32) col.ints32[r] = std::int32_t(v);
    else col.ints[r] = v;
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

// Stores Windows-1252 bytes in the same form set() would choose for the decoded text, since
// equal() relies on one form per text. Without bytes in 0x80..0x9F the input already is Latin-1
// and is stored unchanged.
void ColumnSet::setTextCp1252(int c, std::uint32_t r, const char *data, std::size_t size)
{
    bool latin1 = true;
    for (std::size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(data[i]);
        if (ch >= 0x80 && ch < 0xA0) { latin1 = false; break; }
    }
    if (latin1) {
        setTextLatin1(c, r, data, size);
        return;
    }
    // The 32 bytes where Windows-1252 may differ from Latin-1, decoded once by the program's codec.
    static const std::array<char16_t, 32> high = [] {
        std::array<char16_t, 32> t{};
        for (int i = 0; i < 32; ++i) {
            const char b = char(0x80 + i);
            const QString d = cp1252::decode(&b, 1);
            t[std::size_t(i)] = d.isEmpty() ? u'?' : d.at(0).unicode();
        }
        return t;
    }();
    // Decoding comes before the choice of form: bytes in 0x80..0x9F require UTF-8 only if one of
    // them maps above 0xFF.
    bool wide = false;
    for (std::size_t i = 0; i < size && !wide; ++i) {
        const auto ch = static_cast<unsigned char>(data[i]);
        wide = ch >= 0x80 && ch < 0xA0 && high[ch - 0x80] > 0xFF;
    }
    // The buffer keeps its capacity between calls on a thread, so loading many cells does not
    // allocate for each one.
    thread_local std::string out;
    out.clear();
    for (std::size_t i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(data[i]);
        const char16_t u = ch >= 0x80 && ch < 0xA0 ? high[ch - 0x80] : char16_t(ch);
        // In the narrow form each unit fits one byte. In the wide form it takes one to three: byte
        // 0xE9 becomes C3 A9, and U+20AC becomes E2 82 AC. Four are never needed, as each input
        // byte yields a single 16-bit unit.
        if (!wide || u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    Column &col = cols_[std::size_t(c)];
    if (wide) col.text.setUtf8(r, out.data(), out.size());
    else col.text.setLatin1(r, out.data(), out.size());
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
    // Two NULLs count as the same, while a NULL differs from any value, including 0 and an empty
    // text.
    if (a.nulls[r] || b.nulls[orow]) return a.nulls[r] == b.nulls[orow];
    switch (a.storage) {
    case Storage::Int32: return a.ints32[r] == b.ints32[orow];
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
    // NULLs sort before values and are equal to each other, which gives rows with empty keys a
    // definite place in an ordering.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (a.storage) {
    case Storage::Int32: return a.ints32[r] < b.ints32[orow] ? -1 : (a.ints32[r] > b.ints32[orow] ? 1 : 0);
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

// Estimates memory from capacities, so reserved but unused space counts too. Null flags are taken
// as one bit per row.
std::size_t ColumnSet::bytesUsed() const
{
    std::size_t n = 0;
    for (const auto &c : cols_) {
        n += c.ints32.capacity() * 4 + c.ints.capacity() * 8 + c.reals.capacity() * 8 + c.nulls.capacity() / 8 + c.text.bytesUsed();
        for (const auto &b : c.bytes) n += std::size_t(b.capacity()) + sizeof(QByteArray);
    }
    return n;
}

} // namespace data::detail
