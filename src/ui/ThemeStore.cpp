/*
 * Keeps the light or dark choice, read once from storage at construction and written back, with a
 * changed signal, on each setDark.
 */
#include "ui/ThemeStore.h"

#include "platform/KeyValueStore.h"

ThemeStore::ThemeStore(KeyValueStore &storage, SystemPrefersDark systemPrefersDark, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    const std::optional<QString> stored = m_storage.value(storageKey);
    // Any stored value other than "dark" means light, and an empty SystemPrefersDark function
    // counts as false.
    m_dark = stored ? *stored == QLatin1String("dark") : (systemPrefersDark && systemPrefersDark());
}

void ThemeStore::setDark(bool dark)
{
    m_dark = dark;
    m_storage.setValue(storageKey, dark ? QStringLiteral("dark") : QStringLiteral("light"));
    Q_EMIT changed(dark);
}
