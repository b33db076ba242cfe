/*
 * Keeps values in a plain hash. Writes and removals cannot fail, so both always report success,
 * and a missing key reads as no value.
 */
#include "platform/MemoryKeyValueStore.h"

std::optional<QString> MemoryKeyValueStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool MemoryKeyValueStore::setValue(const QString &key, const QString &text)
{
    m_values.insert(key, text);
    return true;
}

bool MemoryKeyValueStore::remove(const QString &key)
{
    m_values.remove(key);
    return true;
}
