#pragma once
// Errors of the Firebird access layer. A server error keeps the server's whole text, one line
// per part of the status vector (the error translator matches on those lines), with its SQLCODE
// and every GDS code, so callers can react to a specific condition without parsing text.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace fb {

class FbError : public std::runtime_error {
public:
    // Errors raised by this layer itself (no server status) carry SQLCODE 0 and no GDS code.
    explicit FbError(const QString &message, int sqlCode = 0, std::vector<std::intptr_t> gdsCodes = {});

    // The whole message; parts separated by "\n".
    const QString &message() const { return message_; }
    QStringList lines() const { return message_.split(QLatin1Char('\n')); }
    int sqlCode() const { return sqlCode_; }
    // Every GDS code of the status vector, outermost first (e.g. isc_unique_key_violation).
    const std::vector<std::intptr_t> &gdsCodes() const { return gdsCodes_; }
    bool hasGds(std::intptr_t code) const;

private:
    QString message_;
    int sqlCode_;
    std::vector<std::intptr_t> gdsCodes_;
};

} // namespace fb
