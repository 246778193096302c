#pragma once
// The program's one source of today's date and time; tests pin it so that date logic is repeatable.

#include <QDate>
#include <QDateTime>
#include <optional>

namespace clock_ {

QDateTime now();
inline QDate today() { return now().date(); }
// Pins now() to a fixed moment (tests); an empty value returns to the system clock.
void setFixed(std::optional<QDateTime> moment);

} // namespace clock_
