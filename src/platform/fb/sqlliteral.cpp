/*
 * Builds a single-quoted SQL literal: O'Neil becomes 'O''Neil'.
 */
#include "platform/fb/sqlliteral.h"

namespace fb {

QString sqlLiteral(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

} // namespace fb
