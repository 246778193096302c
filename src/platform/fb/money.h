#pragma once
// Exact decimal amount: a 64-bit integer of units with a decimal scale (units * 10^-scale).
// NUMERIC/DECIMAL columns are read into it without passing through a double, and every
// rounding is half away from zero, as the accounting files expect.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    static constexpr int kMaxScale = 18;

    constexpr Money() = default;
    // units * 10^-scale, e.g. Money(-123450, 2) is -1234.50
    constexpr Money(std::int64_t units, int scale) : units_(units), scale_(scale) {}
    static Money fromInt(std::int64_t whole) { return Money(whole, 0); }
    static Money fromCents(std::int64_t cents) { return Money(cents, 2); }
    // Rounds half away from zero at the given scale (the double's shortest decimal text is used,
    // so 1234.565 rounds to 1234.57 as the user typed it).
    static Money fromDouble(double value, int scale = 4);
    // Accepts "-1234.56", "1234,56", "+0.5", " 12 "; with brazilian=true "1.234,56" (dots are
    // thousands separators). Returns nothing on malformed text.
    static std::optional<Money> parse(const QString &text, bool brazilian = false);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }

    // Same value at another scale; rounding half away from zero when the scale shrinks.
    Money rescaled(int scale) const;
    Money rounded(int decimals) const { return rescaled(decimals); }
    // Integer of units at the given scale, rounded half away from zero (cents for 2).
    std::int64_t unitsAt(int scale) const { return rescaled(scale).units_; }

    double toDouble() const;
    // Fixed decimals with '.' as separator and no grouping: "-1234.50".
    QString toString(int decimals) const;
    // Text with the natural scale ("-1234.5" keeps trailing zeros of its scale: "-1234.50" at scale 2).
    QString toString() const { return toString(scale_); }

    bool isZero() const { return units_ == 0; }
    int sign() const { return units_ > 0 ? 1 : (units_ < 0 ? -1 : 0); }
    Money abs() const { return Money(units_ < 0 ? -units_ : units_, scale_); }

    Money operator-() const { return Money(-units_, scale_); }
    Money operator+(const Money &o) const;
    Money operator-(const Money &o) const;
    Money &operator+=(const Money &o) { return *this = *this + o; }
    Money &operator-=(const Money &o) { return *this = *this - o; }
    // Product at the larger of the two scales (rounded half away from zero).
    Money operator*(const Money &o) const;
    Money operator*(std::int64_t k) const { return Money(units_ * k, scale_); }
    // Quotient at the given scale, rounded half away from zero; throws std::domain_error on zero.
    Money dividedBy(const Money &o, int scale) const;

    std::strong_ordering operator<=>(const Money &o) const;
    bool operator==(const Money &o) const { return (*this <=> o) == std::strong_ordering::equal; }

private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};
