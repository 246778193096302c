/*
 * Does decimal arithmetic on 64-bit units by widening to 128 bits, working there, and narrowing
 * the result with a range check. rescaled is the centre of it: addition, subtraction, formatting
 * and conversion from double bring values to a common or requested scale through it. Results that
 * no longer fit in 64 bits throw instead of wrapping.
 */
#include "platform/fb/money.h"

#include <cmath>
#include <stdexcept>

namespace {

using i128 = __int128;

i128 pow10(int n)
{
    i128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// a / b rounded half away from zero (b > 0).
i128 divRound(i128 a, i128 b)
{
    // Division truncates toward zero, so the remainder decides the rounding: -25 / 10 gives q = -2
    // and r = 5, and since 2 * 5 >= 10 the result is -3.
    i128 q = a / b;
    i128 r = a % b;
    if (r < 0) r = -r;
    if (2 * r >= b) q += (a < 0) ? -1 : 1;
    return q;
}

std::int64_t narrow(i128 v)
{
    if (v > INT64_MAX || v < INT64_MIN) throw std::overflow_error("Money overflow");
    return static_cast<std::int64_t>(v);
}

} // namespace

Money Money::fromDouble(double value, int scale)
{
    if (!std::isfinite(value)) throw std::domain_error("Money from a non-finite double");
    // The shortest text that reads back as the same double is what the user or the database meant.
    const QString text = QString::number(value, 'g', 17);
    // 15 digits suffice for most typed amounts, so 0.1 stays "0.1". The double sum 0.1 + 0.2 does
    // not read back from "0.3" and keeps its 17 digits.
    QString shortest = QString::number(value, 'g', 15);
    if (shortest.toDouble() != value) shortest = text;
    std::optional<Money> m;
    if (shortest.contains('e', Qt::CaseInsensitive)) {
        // Large or tiny magnitudes: go through fixed notation with enough digits.
        m = parse(QString::number(value, 'f', kMaxScale > scale + 2 ? scale + 2 : kMaxScale));
    } else {
        m = parse(shortest);
    }
    if (!m) throw std::domain_error("Money from double");
    return m->rescaled(scale);
}

std::optional<Money> Money::parse(const QString &textIn, bool brazilian)
{
    QString text = textIn.trimmed();
    if (brazilian) {
        // Dots must go before the comma becomes one: "1.234,56" turns into "1234,56" and then
        // "1234.56".
        text.remove('.');
        text.replace(',', '.');
    } else {
        text.replace(',', '.');
    }
    if (text.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (text[0] == '-' || text[0] == '+') {
        neg = text[0] == '-';
        i = 1;
    }
    i128 units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '.') {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts, which the subtraction of '0' below would
        // misread; the second test rejects them.
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        anyDigit = true;
        if (seenPoint) {
            // Extra digits are still checked for being digits, but they are cut off without
            // rounding.
            if (scale >= kMaxScale) continue; // digits beyond 18 decimals are dropped
            ++scale;
        }
        units = units * 10 + (c.unicode() - '0');
        // Testing after each digit keeps units small enough that the next multiplication by ten
        // cannot overflow 128 bits.
        if (units > INT64_MAX) return std::nullopt;
    }
    if (!anyDigit) return std::nullopt;
    return Money(static_cast<std::int64_t>(neg ? -units : units), scale);
}

Money Money::rescaled(int scale) const
{
    if (scale < 0 || scale > kMaxScale) throw std::out_of_range("Money scale");
    if (scale == scale_) return *this;
    // Growing the scale is exact but can exceed 64 bits, in which case narrow throws.
    if (scale > scale_) return Money(narrow(i128(units_) * pow10(scale - scale_)), scale);
    return Money(narrow(divRound(units_, pow10(scale_ - scale))), scale);
}

double Money::toDouble() const
{
    return toString(scale_).toDouble();
}

QString Money::toString(int decimals) const
{
    const Money m = rescaled(decimals);
    // Widened before negation, because the smallest 64-bit value has no positive counterpart.
    i128 u = m.units_;
    const bool neg = u < 0;
    if (neg) u = -u;
    const i128 p = pow10(decimals);
    const i128 whole = u / p;
    const i128 frac = u % p;
    QString out = neg ? QStringLiteral("-") : QString();
    out += QString::number(static_cast<unsigned long long>(whole));
    if (decimals > 0) {
        out += '.';
        // The padding restores leading zeros: -5 units at scale 2 give whole 0 and frac 5, hence
        // "-0.05".
        out += QString::number(static_cast<unsigned long long>(frac)).rightJustified(decimals, '0');
    }
    return out;
}

Money Money::operator+(const Money &o) const
{
    const int s = std::max(scale_, o.scale_);
    return Money(narrow(i128(rescaled(s).units_) + o.rescaled(s).units_), s);
}

Money Money::operator-(const Money &o) const
{
    const int s = std::max(scale_, o.scale_);
    return Money(narrow(i128(rescaled(s).units_) - o.rescaled(s).units_), s);
}

Money Money::operator*(const Money &o) const
{
    const int s = std::max(scale_, o.scale_);
    const i128 raw = i128(units_) * o.units_; // scale scale_ + o.scale_
    // 1.50 * 2.25 is 150 * 225 = 33750 at scale 4; dividing by 100 rounds 337.5 to 338, which is
    // 3.38.
    return Money(narrow(divRound(raw, pow10(scale_ + o.scale_ - s))), s);
}

Money Money::dividedBy(const Money &o, int scale) const
{
    if (o.units_ == 0) throw std::domain_error("Money division by zero");
    // (a/10^sa) / (b/10^sb) = a*10^(sb-sa) / b ; scaled by 10^scale
    const int shift = scale + o.scale_ - scale_;
    i128 num = units_;
    i128 den = o.units_;
    if (shift >= 0) num *= pow10(shift);
    else den *= pow10(-shift);
    // divRound needs a positive divisor, so the sign moves to the numerator.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    return Money(narrow(divRound(num, den)), scale);
}

std::strong_ordering Money::operator<=>(const Money &o) const
{
    // Compares at the larger scale without narrowing, so 1.5 and 1.50 both become 150 and compare
    // equal, and large amounts do not throw.
    const int s = std::max(scale_, o.scale_);
    const i128 a = i128(units_) * pow10(s - scale_);
    const i128 b = i128(o.units_) * pow10(s - o.scale_);
    return a <=> b;
}
