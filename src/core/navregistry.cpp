/*
 * Keeps a process-wide map from item key to window factory, which the functions here read and
 * change without locking.
 */
#include "core/navregistry.h"

#include <map>

namespace nav {

namespace {

std::map<QString, Factory> &table()
{
    // Created on first use, so registration works even during static initialization.
    static std::map<QString, Factory> t;
    return t;
}

} // namespace

void registerWindow(const QString &key, Factory factory)
{
    // Erasing keeps empty factories out of the map, so isRegistered needs only a key lookup.
    if (!factory) {
        table().erase(key);
        return;
    }
    table()[key] = std::move(factory);
}

void unregisterWindow(const QString &key)
{
    table().erase(key);
}

bool isRegistered(const QString &key)
{
    return table().count(key) != 0;
}

Factory factory(const QString &key)
{
    const auto it = table().find(key);
    return it == table().end() ? Factory() : it->second;
}

QStringList registeredKeys()
{
    QStringList keys;
    for (const auto &[k, f] : table()) keys << k;
    return keys;
}

} // namespace nav
