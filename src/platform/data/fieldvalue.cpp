/*
 * Converts between the variant Value and the form each field type stores, shows or compares.
 * normalize() is the way in for storing: it turns blank input into NULL where the type calls for
 * it, hands the rest to the toXxx converters, then applies size, range and scale. The converters
 * return a neutral value for NULL or blank text (zero, false or an invalid date), throw
 * DataSetError for text they can't read, and end in accessError() for a kind of value they don't
 * take. toText() and the parsers share the same formats, with a decimal comma and day before
 * month.
 */
#include "platform/data/fieldvalue.h"

#include "platform/data/dataseterror.h"

#include <cmath>
#include <limits>

namespace data {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::FixedChar: return QStringLiteral("FixedChar");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Bcd: return QStringLiteral("BCD");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return QStringLiteral("Unknown");
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo;
}

namespace detail {

// The default branch takes the types that need 64 bits: LargeInt, Bcd as scaled units and DateTime
// as milliseconds.
Storage storageOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return Storage::Text;
    case FieldType::Float: return Storage::Real;
    case FieldType::Blob: return Storage::Bytes;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time: return Storage::Int32;
    default: return Storage::Int;
    }
}

namespace {

// Being noreturn lets the converters end with this call and no return statement after it.
[[noreturn]] void accessError(const FieldDef &def, const char *as)
{
    throw DataSetError(QStringLiteral("Cannot access field '%1' as type %2").arg(def.name, QLatin1String(as)));
}

QString trimmedText(const Value &v) { return std::get<QString>(v).trimmed(); }

std::optional<double> parseDouble(const QString &t)
{
    QString s = t.trimmed();
    if (s.isEmpty()) return std::nullopt;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

std::optional<QDate> parseDate(const QString &t)
{
    const QString s = t.trimmed();
    // The formats are tried in order and the first valid date wins, so the day-first forms come
    // before the ISO one and the two-digit year comes last.
    for (const char *fmt : {"dd/MM/yyyy", "d/M/yyyy", "dd.MM.yyyy", "yyyy-MM-dd", "dd/MM/yy"}) {
        QDate d = QDate::fromString(s, QLatin1String(fmt));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy, and years before 1950 are moved up a century:
            // "05/03/24" is read as 1924 and becomes 2024, while "05/03/75" stays 1975.
            if (QLatin1String(fmt) == QLatin1String("dd/MM/yy") && d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return std::nullopt;
}

std::optional<QTime> parseTime(const QString &t)
{
    const QString s = t.trimmed();
    for (const char *fmt : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
        const QTime d = QTime::fromString(s, QLatin1String(fmt));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// Splits at the first space: the left part must be a date and the right part a time. Without a
// space the time is midnight. UTC is used so that no clock time falls into a daylight-saving gap.
std::optional<QDateTime> parseDateTime(const QString &t)
{
    const QString s = t.trimmed();
    const qsizetype sp = s.indexOf(QLatin1Char(' '));
    const auto d = parseDate(sp < 0 ? s : s.left(sp));
    if (!d) return std::nullopt;
    if (sp < 0) return QDateTime(*d, QTime(0, 0), Qt::UTC);
    const auto tm = parseTime(s.mid(sp + 1));
    if (!tm) return std::nullopt;
    return QDateTime(*d, *tm, Qt::UTC);
}

} // namespace

QString formatFloat(double v)
{
    if (std::isnan(v) || std::isinf(v)) return QString::number(v);
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3" and not
    // "0.30000000000000004".
    QString s = QString::number(v, 'g', 15);
    // Large and small magnitudes come out with an exponent, so they are printed again in fixed
    // form: 1e20 is "1e+20" first and ends as "100000000000000000000".
    if (s.contains(QLatin1Char('e'))) s = QString::number(v, 'f', 6);
    // Zeros are cut only when there is a decimal point; without this test "100" would turn into
    // "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatMoney(const Money &m)
{
    QString s = m.toString();
    // As in formatFloat(), only zeros after a point are cut: "12.50" becomes "12,5", "12.00"
    // becomes "12" and "1200" is left alone.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Picks the text form by the kind of value held, not by a field's type. NULL and invalid dates or
// times give an empty string.
QString toText(const Value &v)
{
    struct V {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(std::int64_t i) const { return QString::number(i); }
        QString operator()(double d) const { return formatFloat(d); }
        QString operator()(const Money &m) const { return formatMoney(m); }
        QString operator()(const QString &s) const { return s; }
        QString operator()(const QDate &d) const { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
        QString operator()(const QTime &t) const { return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString(); }
        QString operator()(const QDateTime &t) const
        {
            if (!t.isValid()) return {};
            // A date-time at midnight prints as a bare date, and parseDateTime() reads a bare date
            // as midnight, so the text converts back to the same value.
            if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("dd/MM/yyyy"));
            return t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
        QString operator()(const QByteArray &b) const { return QString::fromLatin1(b); }
    };
    return std::visit(V{}, v);
}

// NULL and blank text count as 0 here. A caller that must tell them from a real zero has to test
// first, as normalize() does.
std::int64_t toInt64(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return 0;
    if (auto p = std::get_if<std::int64_t>(&v)) return *p;
    if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
    // llround() rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto p = std::get_if<double>(&v)) return std::llround(*p);
    if (auto p = std::get_if<Money>(&v)) return p->unitsAt(0);
    if (std::holds_alternative<QString>(v)) {
        const QString t = trimmedText(v);
        if (t.isEmpty()) return 0;
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // The message quotes the text as the user entered it, not the trimmed copy. Text with
        // decimals such as "12,5" ends here too, because toLongLong() takes whole numbers only.
        if (!ok) throw DataSetError(texts::invalidInteger(std::get<QString>(v)));
        return n;
    }
    accessError(def, "Integer");
}

double toDouble(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return 0;
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v)) return double(*p);
    if (auto p = std::get_if<Money>(&v)) return p->toDouble();
    if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
    if (std::holds_alternative<QString>(v)) {
        if (trimmedText(v).isEmpty()) return 0;
        // parseDouble() gives nullopt for blank text as well, so the blank case is settled above;
        // what fails here is text that is no number.
        const auto d = parseDouble(std::get<QString>(v));
        if (!d) throw DataSetError(texts::invalidFloat(std::get<QString>(v)));
        return *d;
    }
    accessError(def, "Float");
}

// The result carries the scale of its source, not that of the field; normalize() rescales it
// afterwards for a Bcd field.
Money toMoney(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return Money(0, def.type == FieldType::Bcd ? def.scale : 2);
    if (auto p = std::get_if<Money>(&v)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v)) return Money::fromInt(*p);
    if (auto p = std::get_if<double>(&v)) return Money::fromDouble(*p, 4);
    if (auto p = std::get_if<bool>(&v)) return Money::fromInt(*p ? 1 : 0);
    if (std::holds_alternative<QString>(v)) {
        const QString t = trimmedText(v);
        if (t.isEmpty()) return Money(0, def.scale);
        const auto m = Money::parse(t);
        if (!m) throw DataSetError(texts::invalidFloat(std::get<QString>(v)));
        return *m;
    }
    accessError(def, "BCD");
}

// NULL and blank text give an invalid QDate, which normalize() turns back into NULL. Text that is
// no date throws instead.
QDate toDate(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return {};
    if (auto p = std::get_if<QDate>(&v)) return *p;
    if (auto p = std::get_if<QDateTime>(&v)) return p->date();
    if (std::holds_alternative<QString>(v)) {
        if (trimmedText(v).isEmpty()) return {};
        const auto d = parseDate(std::get<QString>(v));
        if (!d) throw DataSetError(texts::invalidDate(std::get<QString>(v)));
        return *d;
    }
    accessError(def, "Date");
}

QTime toTime(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return {};
    if (auto p = std::get_if<QTime>(&v)) return *p;
    if (auto p = std::get_if<QDateTime>(&v)) return p->time();
    if (std::holds_alternative<QString>(v)) {
        if (trimmedText(v).isEmpty()) return {};
        const auto t = parseTime(std::get<QString>(v));
        if (!t) throw DataSetError(texts::invalidTime(std::get<QString>(v)));
        return *t;
    }
    accessError(def, "Time");
}

QDateTime toDateTime(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return {};
    if (auto p = std::get_if<QDateTime>(&v)) return *p;
    if (auto p = std::get_if<QDate>(&v)) return QDateTime(*p, QTime(0, 0), Qt::UTC);
    // A time has no day of its own, so a fixed one is supplied: 08:15 becomes 30/12/1899 08:15.
    if (auto p = std::get_if<QTime>(&v)) return QDateTime(QDate(1899, 12, 30), *p, Qt::UTC);
    if (std::holds_alternative<QString>(v)) {
        if (trimmedText(v).isEmpty()) return {};
        const auto t = parseDateTime(std::get<QString>(v));
        if (!t) throw DataSetError(texts::invalidDate(std::get<QString>(v)));
        return *t;
    }
    accessError(def, "DateTime");
}

// Takes only Booleans, integers and text. A double, a Money or a date ends in accessError(), while
// an unknown word throws the invalid Boolean error.
bool toBool(const FieldDef &def, const Value &v)
{
    if (isNull(v)) return false;
    if (auto p = std::get_if<bool>(&v)) return *p;
    if (auto p = std::get_if<std::int64_t>(&v)) return *p != 0;
    if (std::holds_alternative<QString>(v)) {
        const QString t = trimmedText(v).toUpper();
        if (t == u"TRUE" || t == u"T" || t == u"1") return true;
        if (t == u"FALSE" || t == u"F" || t == u"0" || t.isEmpty()) return false;
        throw DataSetError(texts::invalidBoolean(std::get<QString>(v)));
    }
    accessError(def, "Boolean");
}

// Needs no field definition because nothing is refused: a value that is neither bytes nor text is
// turned into text first and then into UTF-8.
QByteArray toBytes(const Value &v)
{
    if (auto p = std::get_if<QByteArray>(&v)) return *p;
    if (auto p = std::get_if<QString>(&v)) return p->toUtf8();
    if (isNull(v)) return {};
    return toText(v).toUtf8();
}

// Both limits are allowed values. Out-of-range numbers are refused, not clipped.
static void checkRange(const FieldDef &def, std::int64_t n, std::int64_t lo, std::int64_t hi)
{
    if (n < lo || n > hi)
        throw DataSetError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                               .arg(n).arg(def.name).arg(lo).arg(hi));
}

Value normalize(const FieldDef &def, const Value &v)
{
    // NULL passes for every type; whether the field must have a value is not tested here.
    if (isNull(v)) return v;
    switch (def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        QString s = toText(v);
        // Only text of length zero becomes NULL. Blanks alone are kept in text fields, whereas the
        // number fields below treat them as NULL.
        if (s.isEmpty()) return std::monostate{};
        // The size is counted in QString units and 0 means no limit: with size 5, "ABCDEFG" is
        // stored as "ABCDE". Memo is never cut.
        if (def.type != FieldType::Memo && def.size > 0 && s.size() > def.size) s.truncate(def.size);
        return s;
    }
    case FieldType::SmallInt: {
        // This has to come before toInt64(), which would turn blank text into 0 and store a zero
        // where the user left the field empty. The other number types and Boolean repeat the test
        // for the same reason.
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        const auto n = toInt64(def, v);
        checkRange(def, n, -32768, 32767);
        return n;
    }
    case FieldType::Integer: {
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        const auto n = toInt64(def, v);
        checkRange(def, n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        return n;
    }
    case FieldType::LargeInt:
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        return toInt64(def, v);
    case FieldType::Boolean:
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        return toBool(def, v);
    case FieldType::Float:
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        return toDouble(def, v);
    case FieldType::Bcd:
        if (auto p = std::get_if<QString>(&v); p && p->trimmed().isEmpty()) return std::monostate{};
        // Every stored Bcd value must have the field's scale, because the columns keep only the
        // units and not the scale.
        return toMoney(def, v).rescaled(def.scale);
    case FieldType::Date: {
        const QDate d = toDate(def, v);
        // An invalid date is how toDate() reports blank text, so it is stored as NULL.
        return d.isValid() ? Value(d) : Value(std::monostate{});
    }
    case FieldType::Time: {
        const QTime t = toTime(def, v);
        return t.isValid() ? Value(t) : Value(std::monostate{});
    }
    case FieldType::DateTime: {
        const QDateTime t = toDateTime(def, v);
        return t.isValid() ? Value(t) : Value(std::monostate{});
    }
    case FieldType::Blob: {
        QByteArray b = toBytes(v);
        if (b.isEmpty()) return std::monostate{};
        return b;
    }
    }
    return v;
}

// Returns -1, 0 or 1. NULL sorts before any value and two NULLs are equal, which gives rows
// without a key one fixed place in an index.
int compareValues(const Value &a, const Value &b)
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // With the same alternative on both sides, the visitor can read b with std::get of its own
    // type and cannot hit a mismatch.
    if (a.index() == b.index()) {
        struct C {
            const Value &b;
            decltype(sign) s;
            int operator()(std::monostate) const { return 0; }
            int operator()(bool x) const { return s(x, std::get<bool>(b)); }
            int operator()(std::int64_t x) const { return s(x, std::get<std::int64_t>(b)); }
            int operator()(double x) const { return s(x, std::get<double>(b)); }
            int operator()(const Money &x) const { return s(x, std::get<Money>(b)); }
            int operator()(const QString &x) const
            {
                // QString's plain compare is case-sensitive and ignores the locale, so "B" sorts
                // before "a".
                const int c = x.compare(std::get<QString>(b));
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            int operator()(const QDate &x) const { return s(x, std::get<QDate>(b)); }
            int operator()(const QTime &x) const { return s(x, std::get<QTime>(b)); }
            int operator()(const QDateTime &x) const { return s(x, std::get<QDateTime>(b)); }
            int operator()(const QByteArray &x) const
            {
                const int c = x.compare(std::get<QByteArray>(b));
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
        };
        return std::visit(C{b, sign}, a);
    }
    // Mixed numbers (an Integer key searched with a Money, ...): compare exactly where possible.
    auto asMoney = [](const Value &v) -> std::optional<Money> {
        if (auto p = std::get_if<Money>(&v)) return *p;
        if (auto p = std::get_if<std::int64_t>(&v)) return Money::fromInt(*p);
        return std::nullopt;
    };
    // An integer is lifted to Money, so a pair of int64 and Money is compared as numbers and never
    // passes through floating point.
    if (auto ma = asMoney(a), mb = asMoney(b); ma && mb) return sign(*ma, *mb);
    const QString ta = toText(a), tb = toText(b);
    const int c = ta.compare(tb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace detail
} // namespace data
