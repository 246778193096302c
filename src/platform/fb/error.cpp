/*
 * Carries a server or layer error as text, SQLCODE and GDS codes; what() holds the same message in
 * UTF-8.
 */
#include "platform/fb/error.h"

#include <algorithm>

namespace fb {

FbError::FbError(const QString &message, int sqlCode, std::vector<std::intptr_t> gdsCodes)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode),
      gdsCodes_(std::move(gdsCodes))
{
}

bool FbError::hasGds(std::intptr_t code) const
{
    return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

} // namespace fb
