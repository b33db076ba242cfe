#pragma once

#include <QObject>
#include <functional>

class KeyValueStore;

// The light or dark theme, stored as "sw-theme". With nothing stored, the
// system's preference decides.
class ThemeStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("sw-theme");
    using SystemPrefersDark = std::function<bool()>;

    ThemeStore(KeyValueStore &storage, SystemPrefersDark systemPrefersDark, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    void setDark(bool dark);
    void toggle() { setDark(!m_dark); }

Q_SIGNALS:
    void changed(bool dark);

private:
    KeyValueStore &m_storage;
    bool m_dark;
};
