#include "app/Header.h"

#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "app/NotificationPanel.h"
#include "components/NotificationStore.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

Header::Header(FrameServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_menuButton(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_bell(new QToolButton(this))
    , m_badge(new QLabel(m_bell))
{
    setObjectName(QStringLiteral("header"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);

    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setText(tr("Menu"));
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_menuButton->hide();
    connect(m_menuButton, &QToolButton::clicked, this, &Header::menuRequested);
    layout->addWidget(m_menuButton);

    m_title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(m_title, 1);

    m_bell->setObjectName(QStringLiteral("bell"));
    m_bell->setFixedSize(40, 40);
    m_bell->setIconSize(QSize(20, 20));
    connect(m_bell, &QToolButton::clicked, this, &Header::toggleNotifications);
    layout->addWidget(m_bell);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(18, 18);
    m_badge->move(22, 0);

    connect(&services.navigation, &FrameNavigation::currentPageChanged, this, &Header::refreshTitle);
    connect(&services.notifications, &NotificationStore::changed, this, &Header::refreshBell);
    connect(&services.theme, &Theme::changed, this, &Header::refreshBell);
    refreshTitle();
    refreshBell();
}

void Header::setMenuButtonVisible(bool visible)
{
    m_menuButton->setVisible(visible);
}

void Header::toggleNotifications()
{
    if (m_panel) {
        m_panel->close();
        return;
    }
    m_panel = new NotificationPanel(m_services.notifications, m_services.theme, this);
    m_panel->adjustSize();
    const QPoint anchor = m_bell->mapToGlobal(QPoint(m_bell->width(), m_bell->height() + 4));
    m_panel->move(anchor.x() - NotificationPanel::panelWidth, anchor.y());
    m_panel->show();
}

void Header::refreshTitle()
{
    m_title->setText(m_services.navigation.currentPage());
}

void Header::refreshBell()
{
    const int unread = m_services.notifications.unreadCount();
    m_bell->setIcon(
        SvgIcons::icon(QStringLiteral("bell"), m_services.theme.color(QStringLiteral("foreground")), 20));
    m_menuButton->setIcon(
        SvgIcons::icon(QStringLiteral("menu"), m_services.theme.color(QStringLiteral("foreground"))));
    m_bell->setToolTip(unread > 0 ? tr("%1 notificação(ões) não lida(s)").arg(unread) : tr("Notificações"));
    m_badge->setText(unread > 99 ? QStringLiteral("99+") : QString::number(unread));
    m_badge->adjustSize();
    // At the bell's top right corner, inside it however many digits it shows.
    m_badge->move(m_bell->width() - m_badge->width(), 0);
    m_badge->setVisible(unread > 0);
}
