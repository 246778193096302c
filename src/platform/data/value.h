#pragma once
// One field or parameter value as it travels between the dataset, its callers and SQL.
// std::monostate is NULL. Integers of every width travel as int64, exact decimals as Money.

#include "platform/fb/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace data {

using Value = std::variant<std::monostate, bool, std::int64_t, double, Money, QString, QDate, QTime,
                           QDateTime, QByteArray>;

inline bool isNull(const Value &v) { return std::holds_alternative<std::monostate>(v); }

// Plain constructors so that call sites never depend on variant's converting rules.
inline Value nullValue() { return std::monostate{}; }
inline Value intValue(std::int64_t v) { return v; }
inline Value textValue(const QString &v) { return v; }

} // namespace data
