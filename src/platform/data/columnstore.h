#pragma once
// Typed column storage of a dataset's rows: one vector per column and a null bitmap, so a row
// costs a few bytes per field instead of a variant per cell. Text lives in one byte arena per
// column, Latin-1 where the text allows it (Portuguese always does) and UTF-8 otherwise; the
// arena is a list of fixed chunks, so it never moves (or doubles) while rows are added.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace data::detail {

enum class Storage : std::uint8_t { Int32, Int, Real, Text, Bytes };

class TextColumn {
public:
    void resize(std::size_t rows);
    void clear();
    QString get(std::size_t row) const;
    void set(std::size_t row, QStringView text);
    // Bytes that are already Latin-1 (plain ASCII included): stored without decoding.
    void setLatin1(std::size_t row, const char *data, std::size_t size);
    // Valid UTF-8 that is not Latin-1 (the caller has checked).
    void setUtf8(std::size_t row, const char *data, std::size_t size) { place(row, data, size, true); }
    void copyFrom(std::size_t row, const TextColumn &src, std::size_t srcRow);
    void release(std::size_t row); // the cell's bytes become garbage
    bool equal(std::size_t row, const TextColumn &o, std::size_t orow) const;
    int compare(std::size_t row, const TextColumn &o, std::size_t orow) const;
    // Rewrites the arena without garbage once garbage outweighs live text.
    void compactIfWorthIt();
    std::size_t bytesUsed() const;

private:
    static constexpr std::uint32_t kUtf8 = 0x80000000u;
    static constexpr std::size_t kChunk = std::size_t(1) << 20;
    void place(std::size_t row, const char *bytes, std::size_t size, bool utf8);
    const char *at(std::uint64_t pos) const { return chunks_[pos >> 32].data.get() + (pos & 0xFFFFFFFFu); }
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Chunk> chunks_;
    std::size_t used_ = 0; // bytes taken in the last chunk
    std::size_t bytes_ = 0; // text bytes held, garbage included
    std::vector<std::uint64_t> pos_; // chunk << 32 | offset
    std::vector<std::uint32_t> len_; // bytes; kUtf8 set for UTF-8
    std::size_t garbage_ = 0;
};

struct Column {
    Storage storage = Storage::Int;
    std::vector<std::int32_t> ints32;
    std::vector<std::int64_t> ints;
    std::vector<double> reals;
    TextColumn text;
    std::vector<QByteArray> bytes;
    std::vector<bool> nulls; // true: NULL
};

class ColumnSet {
public:
    void reset(const std::vector<Storage> &layout);
    void clear(); // rows only; the layout stays
    std::size_t columnCount() const { return cols_.size(); }
    std::uint32_t rowCount() const { return rows_; }
    std::uint32_t appendRow(); // every cell NULL
    void nullRow(std::uint32_t row);
    void copyRow(std::uint32_t dst, const ColumnSet &src, std::uint32_t srcRow);
    void reserve(std::size_t rows);

    Storage storage(int c) const { return cols_[std::size_t(c)].storage; }
    bool isNull(int c, std::uint32_t r) const { return cols_[std::size_t(c)].nulls[r]; }
    std::int64_t intAt(int c, std::uint32_t r) const
    {
        const Column &col = cols_[std::size_t(c)];
        return col.storage == Storage::Int32 ? col.ints32[r] : col.ints[r];
    }
    double realAt(int c, std::uint32_t r) const { return cols_[std::size_t(c)].reals[r]; }
    QString textAt(int c, std::uint32_t r) const { return cols_[std::size_t(c)].text.get(r); }
    const QByteArray &bytesAt(int c, std::uint32_t r) const { return cols_[std::size_t(c)].bytes[r]; }

    void setNull(int c, std::uint32_t r);
    void setInt(int c, std::uint32_t r, std::int64_t v);
    void setReal(int c, std::uint32_t r, double v);
    void setText(int c, std::uint32_t r, QStringView v);
    void setTextLatin1(int c, std::uint32_t r, const char *data, std::size_t size);
    // Windows-1252 bytes, converted without an intermediate QString.
    void setTextCp1252(int c, std::uint32_t r, const char *data, std::size_t size);
    void setBytes(int c, std::uint32_t r, const QByteArray &v);

    bool sameCell(int c, std::uint32_t r, const ColumnSet &o, std::uint32_t orow) const;
    // Order of two cells of the same column: NULL first, then by value (text by code point).
    int compareCells(int c, std::uint32_t r, const ColumnSet &o, std::uint32_t orow) const;
    void compactText();
    std::size_t bytesUsed() const;

private:
    std::vector<Column> cols_;
    std::uint32_t rows_ = 0;
};

} // namespace data::detail
