/*
 * Holds the stylesheet template read once from the resources. Whenever the store's theme changes,
 * it rebuilds the application's palette and stylesheet from the light or dark colours and then
 * emits changed, so widgets that paint their own colours, such as icons, repaint. color answers a
 * single named colour for the current mode.
 */
#include "ui/Theme.h"

#include "platform/AppResources.h"
#include "ui/ThemePalette.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QPalette>

Theme::Theme(ThemeStore &store, QApplication &application, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_application(application)
    , m_template(QString::fromUtf8(AppResources::read(AppResources::stylesheetPath).value_or(QByteArray())))
{
    connect(&m_store, &ThemeStore::changed, this, &Theme::apply);
    apply();
}

bool Theme::isDark() const
{
    return m_store.isDark();
}

QColor Theme::color(const QString &name) const
{
    return ThemePalette::color(name, m_store.isDark());
}

QString Theme::stylesheet(const QString &templateText, bool dark)
{
    QString result = templateText;
    const QHash<QString, QColor> colors = ThemePalette::colors(dark);
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        result.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value().name());
    // Images drawn for one theme (the arrows) are named after it.
    result.replace(QStringLiteral("@mode@"), dark ? QStringLiteral("dark") : QStringLiteral("light"));
    return result;
}

void Theme::apply()
{
    const bool dark = m_store.isDark();
    const auto c = [dark](const char *name) {
        return ThemePalette::color(QLatin1String(name), dark);
    };
    QPalette palette;
    palette.setColor(QPalette::Window, c("background"));
    palette.setColor(QPalette::WindowText, c("foreground"));
    palette.setColor(QPalette::Base, c("card"));
    palette.setColor(QPalette::AlternateBase, c("muted"));
    palette.setColor(QPalette::Text, c("foreground"));
    palette.setColor(QPalette::Button, c("secondary"));
    palette.setColor(QPalette::ButtonText, c("secondary-foreground"));
    palette.setColor(QPalette::Highlight, c("primary"));
    palette.setColor(QPalette::HighlightedText, c("primary-foreground"));
    palette.setColor(QPalette::ToolTipBase, c("popover"));
    palette.setColor(QPalette::ToolTipText, c("popover-foreground"));
    palette.setColor(QPalette::PlaceholderText, c("muted-foreground"));
    palette.setColor(QPalette::Mid, c("muted-foreground"));
    palette.setColor(QPalette::Link, c("primary"));
    m_application.setPalette(palette);
    m_application.setStyleSheet(stylesheet(m_template, dark));
    // Emitted after both are set, so listeners read the new colours.
    Q_EMIT changed();
}
