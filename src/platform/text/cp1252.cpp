/*
 * Converts between UTF-16 strings and Windows-1252 bytes. One table serves both directions:
 * decoding indexes it by byte, encoding searches it for the character and derives the byte from
 * the position found. Decoding yields one character for each byte, so a position in decoded text
 * is also a byte position, and the INI code relies on that.
 */
#include "platform/text/cp1252.h"

#include <array>

namespace {

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined (decoded as the C1 control).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

namespace cp1252 {

QString decode(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            dst[i] = QChar(kHigh[b - 0x80]);
        else
            dst[i] = QChar(b);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

char encodeChar(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII and 0xA0..0xFF have the same number in both sets. U+0000 returns here too, so the zero
    // entries of the table can never match in the search below.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    if (u >= 0x80 && u <= 0x9F) {
        // A C1 control is kept only where Windows-1252 leaves the byte undefined.
        return kHigh[u - 0x80] == 0 ? static_cast<char>(u) : '?';
    }
    // Position i stands for byte 0x80 + i: U+20AC is found at 0 and gives 0x80, U+0178 at 31 and
    // gives 0x9F.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

void encodeAppend(const QString &text, QByteArray &out)
{
    out.reserve(out.size() + text.size());
    const QChar *src = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A surrogate without its partner falls through to encodeChar, which finds no byte for it
        // and gives '?'.
        const char16_t u = src[i].unicode();
        if (u < 0x80) {
            out.append(static_cast<char>(u));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && src[i + 1].isLowSurrogate()) {
            out.append('?'); // one character outside the BMP is one '?', not two
            ++i;
        } else {
            out.append(encodeChar(src[i]));
        }
    }
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    encodeAppend(text, out);
    return out;
}

} // namespace cp1252
