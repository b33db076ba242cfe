#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QApplication;
class ThemeStore;

// Draws the whole interface with the theme's colours: the application palette
// and the stylesheet, applied again at once whenever the theme changes.
class Theme final : public QObject
{
    Q_OBJECT

public:
    Theme(ThemeStore &store, QApplication &application, QObject *parent = nullptr);

    bool isDark() const;
    QColor color(const QString &name) const;
    ThemeStore &store() { return m_store; }

    // The stylesheet template with every @name@ replaced by its colour, and
    // @mode@ by "light" or "dark".
    static QString stylesheet(const QString &templateText, bool dark);

Q_SIGNALS:
    void changed();

private:
    void apply();

    ThemeStore &m_store;
    QApplication &m_application;
    QString m_template;
};
