#pragma once
// Conversions between a field's stored value and what callers ask for (asString on an
// integer, setAsString on a date, ...), following the platform's Brazilian settings: ',' as
// the decimal separator and dates as dd/MM/yyyy.

#include "platform/data/fielddef.h"
#include "platform/data/value.h"

#include "platform/data/columnstore.h"

namespace data::detail {

// The kind of column a field of that type is kept in.
Storage storageOf(FieldType type);

// The value in the form a field of that type stores it (QString for text, int64 for integers,
// double for Float, Money at the field's scale for Bcd, ...). Empty text becomes NULL in text
// fields, as in the platform; text longer than the field's size is cut to it. Throws
// DataSetError with the platform's text when the value cannot be converted.
Value normalize(const FieldDef &def, const Value &v);

QString toText(const Value &v);
std::int64_t toInt64(const FieldDef &def, const Value &v);
double toDouble(const FieldDef &def, const Value &v);
Money toMoney(const FieldDef &def, const Value &v);
QDate toDate(const FieldDef &def, const Value &v);
QTime toTime(const FieldDef &def, const Value &v);
QDateTime toDateTime(const FieldDef &def, const Value &v);
bool toBool(const FieldDef &def, const Value &v);
QByteArray toBytes(const Value &v);

// "1234,5": shortest text of a double with ',' as separator.
QString formatFloat(double v);
// Money without trailing zeros of its scale, ',' as separator ("1234,5", "12").
QString formatMoney(const Money &m);

// Ordering used by indexes and key searches (NULL first).
int compareValues(const Value &a, const Value &b);

} // namespace data::detail
