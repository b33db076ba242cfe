/*
 * Declares the in-memory store, which adds keys() to list what is stored, in no set order since
 * the list comes from a QHash.
 */
#pragma once

#include "platform/KeyValueStore.h"

#include <QHash>
#include <QStringList>

// Values that last until the program closes.
class MemoryKeyValueStore final : public KeyValueStore
{
public:
    std::optional<QString> value(const QString &key) const override;
    bool setValue(const QString &key, const QString &text) override;
    bool remove(const QString &key) override;
    QStringList keys() const { return m_values.keys(); }

private:
    QHash<QString, QString> m_values;
};
