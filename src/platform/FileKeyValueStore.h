#pragma once

#include "platform/KeyValueStore.h"

#include <QDir>

// Values that survive restarts: one file per key in a directory of the user's
// data folder. Each write replaces the file atomically, so a crash leaves the
// old or the new value and never a torn one.
class FileKeyValueStore final : public KeyValueStore
{
public:
    explicit FileKeyValueStore(const QString &directory);

    std::optional<QString> value(const QString &key) const override;
    bool setValue(const QString &key, const QString &text) override;
    bool remove(const QString &key) override;

private:
    QString pathFor(const QString &key) const;

    QDir m_directory;
};
