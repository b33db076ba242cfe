#pragma once

#include <QString>

#include <optional>

// A place for texts under keys, the way the interface keeps its profile,
// notifications, theme and drafts. Implementations decide how long values live.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<QString> value(const QString &key) const = 0;
    // Both report whether the change reached the storage; callers log a failure
    // and carry on, since nothing the user typed depends on it.
    virtual bool setValue(const QString &key, const QString &text) = 0;
    virtual bool remove(const QString &key) = 0;
};
