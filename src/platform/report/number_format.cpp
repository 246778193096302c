/*
 * Turns amounts and cell values into report text by a format pattern. displayText picks the route
 * by the type of the value, and numbers go on to formatNumber. From there formatWith splits the
 * pattern into sections, parses the ones it needs, asks its caller for the magnitude at the chosen
 * section's decimals and hands both to render. The sign is kept apart from the magnitude
 * throughout, so render sees no negative amounts. toMoney is the way from a loose value to an
 * exact amount.
 */
#include "platform/report/number_format.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <stdexcept>

namespace rpt {
namespace {

// One parsed section. Literal text ends up in prefix or suffix, depending on whether a digit
// placeholder or the decimal point came before it. For "#,##0.00" the fields are intZeros 1,
// grouping on and both decimal counts 2.
struct Section {
    QString prefix;
    QString suffix;
    int intZeros = 0;
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool hasDigits = false;
};

// Splits at ';' outside quoted text.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            // The quotes stay in the piece, because parseSection needs them to tell literal text
            // from placeholders.
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece is added even when empty, so there is at least one section, and "0.00;" gives
    // two.
    out << cur;
    return out;
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : text) {
        QString *literal = s.hasDigits ? &s.suffix : &s.prefix;
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else *literal += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '0' || c == '#') {
            // Placeholders after literal text that followed earlier placeholders keep that text
            // behind the number, which is where the layouts put it.
            s.hasDigits = true;
            if (afterPoint) {
                ++s.maxDecimals;
                // The last '0' after the point sets the minimum: "0.0#" gives 1 to 2 decimals, so
                // 1.50 prints "1,5" and 1.25 prints "1,25".
                if (c == '0') s.minDecimals = s.maxDecimals;
            } else if (c == '0') {
                ++s.intZeros;
            }
        } else if (c == ',' && !afterPoint && s.hasDigits) {
            // A comma before the first placeholder or after the point does not get here and prints
            // as literal text.
            s.grouping = true;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            s.hasDigits = true;
        } else {
            *literal += c;
        }
    }
    return s;
}

// A non-negative amount already at the section's decimals.
QString render(const Section &s, const Money &value)
{
    // A section of literal text alone prints that text and drops the amount: with "0.00;;'-'" a
    // zero prints "-".
    if (!s.hasDigits) return s.prefix + s.suffix;
    const QString plain = value.toString(s.maxDecimals);
    const qsizetype point = plain.indexOf('.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString frac = point < 0 ? QString() : plain.mid(point + 1);
    // Without a '0' before the point the lone zero goes: 0.5 under "#.##" prints ",5", and zero
    // itself prints no digits.
    if (whole == QLatin1String("0") && s.intZeros == 0) whole.clear();
    while (whole.size() < s.intZeros) whole.prepend('0');
    if (s.grouping && whole.size() > 3) {
        QString grouped;
        const qsizetype n = whole.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A point goes in wherever a multiple of three digits remains: 1234567 gets one at i =
            // 1 and i = 4, giving "1.234.567". Padding zeros are already in place, so 12 under
            // "0,000" prints "0.012".
            if (i > 0 && (n - i) % 3 == 0) grouped += '.';
            grouped += whole[i];
        }
        whole = grouped;
    }
    while (frac.size() > s.minDecimals && frac.endsWith('0')) frac.chop(1);
    QString out = s.prefix + whole;
    if (!frac.isEmpty()) out += ',' + frac;
    return out + s.suffix;
}

// valueAt(d) gives the magnitude rounded to d decimals; sign is the value's own sign.
template <typename ValueAt>
QString formatWith(int sign, ValueAt valueAt, const QString &format)
{
    const QStringList sections = splitSections(format);
    const Section positive = parseSection(sections.value(0));
    // An empty second section counts as none; negatives then use the positive one with a '-' in
    // front.
    const bool ownNegative = sections.size() >= 2 && !sections[1].isEmpty();
    const Section negative = ownNegative ? parseSection(sections[1]) : positive;
    const Section &chosen = sign < 0 ? negative : positive;
    // Rounding must follow the section that will print: -1.25 under "0.00;(0.0)" is rounded to one
    // decimal and prints "(1,3)".
    const Money magnitude = valueAt(chosen.maxDecimals);
    if (magnitude.isZero()) {
        // A value that rounds to zero prints as zero, never as "-0,00".
        if (sections.size() >= 3 && !sections[2].isEmpty()) {
            const Section zero = parseSection(sections[2]);
            return render(zero, Money(0, zero.maxDecimals));
        }
        return render(positive, Money(0, positive.maxDecimals));
    }
    if (sign < 0 && !ownNegative) return '-' + render(positive, magnitude);
    return render(chosen, magnitude);
}

QString plainDecimal(QString text)
{
    text.replace('.', ',');
    return text;
}

} // namespace

QString formatNumber(const Money &value, const QString &format)
{
    if (format.isEmpty()) return plainDecimal(value.toString());
    return formatWith(value.sign(), [&](int d) { return value.abs().rescaled(d); }, format);
}

QString formatNumber(double value, const QString &format)
{
    try {
        if (format.isEmpty()) return plainDecimal(QString::number(value, 'g', 15));
        const int sign = value > 0 ? 1 : (value < 0 ? -1 : 0);
        // The amount is rounded straight to the decimals of the format, without passing through
        // the four decimals of toMoney, so 1.23456 under "0.00000" keeps all five.
        return formatWith(sign, [&](int d) { return Money::fromDouble(value, d).abs(); }, format);
    } catch (const std::exception &) {
        // Beyond the exact range (about 9e18 units): no report amount gets here, show it plainly.
        return plainDecimal(QString::number(value, 'g', 15));
    }
}

std::optional<Money> toMoney(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Money>()) return value.value<Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Money::fromInt(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Money::fromInt(static_cast<std::int64_t>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        try {
            return Money::fromDouble(value.toDouble(), 4);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    case QMetaType::QString: {
        const QString text = value.toString();
        // The default reading wins; the second form is tried only when the first finds no amount.
        if (auto m = Money::parse(text)) return m;
        return Money::parse(text, true);
    }
    default:
        return std::nullopt;
    }
}

QString displayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull()) return QString();
    if (value.metaType() == QMetaType::fromType<Money>()) return formatNumber(value.value<Money>(), format);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        if (format.isEmpty()) return value.toString();
        // The dereference relies on toMoney accepting every integer type listed above. A type
        // added here must be added there too.
        return formatNumber(*toMoney(value), format);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), format);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QByteArray:
        // Binary values print as blank instead of having their bytes read as text.
        return QString();
    default:
        return value.toString();
    }
}

} // namespace rpt
