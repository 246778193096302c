/*
 * Returns the pinned moment when one is set, otherwise the system's local time.
 */
#include "platform/clock.h"

namespace {
std::optional<QDateTime> g_fixed;
}

namespace clock_ {

QDateTime now()
{
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

void setFixed(std::optional<QDateTime> moment)
{
    g_fixed = std::move(moment);
}

} // namespace clock_
