#pragma once
// Where an SQL fragment is assembled rather than bound (an entity filter, a list of patterns), a
// text reaches it only through this helper.

#include <QString>

namespace fb {

// 'text' with every quote doubled.
QString sqlLiteral(const QString &text);

} // namespace fb
