#pragma once

#include <QHash>
#include <QString>

// The icon of a page or menu name (exact text, accents and capitals
// included), as a Lucide icon name: the screens' own icons, then the names of
// pages and modules that are not screens; anything else gets a text document.
class PageIcons
{
public:
    explicit PageIcons(QHash<QString, QString> screenIcons = {});

    QString iconFor(const QString &name) const;

private:
    QHash<QString, QString> m_screenIcons;
};
