/*
 * Builds a fixed, centred column with a spinner, a title and a muted line of text between two
 * stretches. It has no state or behaviour beyond its layout.
 */
#include "app/LoadingScreen.h"

#include "ui/Spinner.h"

#include <QLabel>
#include <QVBoxLayout>

LoadingScreen::LoadingScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new Spinner(48, this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(tr("Carregando SpinWell"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    layout->addWidget(title);
    auto *text = new QLabel(tr("Verificando suas credenciais..."), this);
    text->setObjectName(QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
}
