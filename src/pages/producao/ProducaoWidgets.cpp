/*
 * Builds parentless widgets that the caller adds to a layout. The loading box puts a 32-pixel
 * spinner and a centred muted line between two stretches, so both sit in the vertical middle of
 * the space they get.
 */
#include "pages/producao/ProducaoWidgets.h"

#include "ui/Spinner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ProducaoWidgets {

QLabel *label(const QString &text, const char *name)
{
    auto *l = new QLabel(text);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

QWidget *loading(const QString &text)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(new Spinner(32), 0, Qt::AlignHCenter);
    auto *line = label(text, "muted");
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch();
    return box;
}

} // namespace ProducaoWidgets
