/*
 * Builds the centred start column: logo, product name, subtitle and the server address it was
 * given.
 */
#include "host/StartView.h"

#include "host/AppIdentity.h"
#include "host/AppResources.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

StartView::StartView(const QString &serverAddress, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The stretches above and below keep the four labels vertically centred however tall the
    // window is.
    layout->addStretch();

    auto *logo = new QLabel(this);
    logo->setPixmap(AppResources::windowIcon().pixmap(128, 128));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);

    auto *title = new QLabel(AppIdentity::productName, this);
    // The object names startTitle and startServer let the style sheet target these two labels
    // apart from the subtitle.
    title->setObjectName(QStringLiteral("startTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *subtitle = new QLabel(tr("Sistema de Gestão de Lavanderia"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);

    auto *server = new QLabel(tr("Servidor: %1").arg(serverAddress), this);
    server->setObjectName(QStringLiteral("startServer"));
    server->setAlignment(Qt::AlignCenter);
    layout->addWidget(server);

    layout->addStretch();
}
