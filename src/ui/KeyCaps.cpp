/*
 * Turns a list of parts into one horizontal row of labels owned by parent, 4 pixels apart.
 */
#include "ui/KeyCaps.h"

#include <QHBoxLayout>
#include <QLabel>

namespace KeyCaps {

QHBoxLayout *row(QWidget *parent, const QStringList &parts)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    for (const QString &part : parts) {
        // "[Ctrl]" becomes a label reading "Ctrl" named keyCap; "Ctrl" stays as written.
        const bool cap = part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']'));
        auto *label = new QLabel(cap ? part.mid(1, part.size() - 2) : part, parent);
        if (cap)
            label->setObjectName(QStringLiteral("keyCap"));
        layout->addWidget(label);
    }
    return layout;
}

} // namespace KeyCaps
