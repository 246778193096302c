#pragma once
// Display formats of report amounts, in the pattern language the report layouts are written in:
// sections "positive;negative;zero", '0' a digit that always prints, '#' a digit that prints when
// significant, ',' in the integer part turns on thousands grouping, '.' the decimal point; any other
// character (a '%', a '-', quoted text) prints as it stands. Output uses the Brazilian separators
// ("1.234,56"). Rounding is half away from zero on the exact decimal value.

#include "platform/fb/money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace rpt {

QString formatNumber(const Money &value, const QString &format);
QString formatNumber(double value, const QString &format);

// Money, integers, doubles and numeric texts as an exact amount; nothing for other values.
// Doubles become four-decimal amounts, the precision report totals are kept in.
std::optional<Money> toMoney(const QVariant &value);

// A cell value as report text: numbers through the format (or plainly, with a decimal comma, when
// there is none), dates as dd/MM/yyyy, texts unchanged, null as an empty text.
QString displayText(const QVariant &value, const QString &format);

} // namespace rpt
