/*
 * Maps a page name to an icon name by exact lookup: the screens' map given at construction comes
 * first, then a fixed table of other names, then the text document icon.
 */
#include "ui/PageIcons.h"

PageIcons::PageIcons(QHash<QString, QString> screenIcons)
    : m_screenIcons(std::move(screenIcons))
{
}

QString PageIcons::iconFor(const QString &name) const
{
    // Names in the permission tree that no screen of this program carries.
    static const QHash<QString, QString> others{
        {QStringLiteral("Relatórios"), QStringLiteral("file-text")},
        {QStringLiteral("Análise"), QStringLiteral("chart-bar")},
        {QStringLiteral("Permissões"), QStringLiteral("user-check")},
        {QStringLiteral("Agenda"), QStringLiteral("calendar")},
        {QStringLiteral("Entregas"), QStringLiteral("truck")},
        {QStringLiteral("Arquivo"), QStringLiteral("archive")},
        {QStringLiteral("Notificações"), QStringLiteral("bell")},
        {QStringLiteral("Ajuda"), QStringLiteral("circle-help")},
    };
    if (const auto screen = m_screenIcons.constFind(name); screen != m_screenIcons.constEnd())
        return *screen;
    // So "Agenda" gives calendar unless a screen maps it, and "agenda" falls to file-text.
    return others.value(name, QStringLiteral("file-text"));
}
