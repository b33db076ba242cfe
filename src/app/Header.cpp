/*
 * Lays out the header and keeps it in step with the shared services through signal connections.
 * The navigation signal updates the title, and notification changes update the bell and badge.
 * Outbox changes update the pending-writes button, and theme changes recolour both. The
 * notification panel and the pending-writes panel are created on each toggle and tracked through
 * QPointer, so a second toggle closes the one still alive. A request to correct a refused write is
 * passed from the pending panel to the header's own correctRequested signal.
 */
#include "app/Header.h"

#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "app/NotificationPanel.h"
#include "app/PendingWrites.h"
#include "app/PendingWritesPanel.h"
#include "api/Outbox.h"
#include "components/NotificationStore.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

Header::Header(FrameServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_menuButton(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_pending(new QPushButton(this))
    , m_bell(new QToolButton(this))
    , m_badge(new QLabel(m_bell))
{
    setObjectName(QStringLiteral("header"));
    setAttribute(Qt::WA_StyledBackground);
    // Fixed at the class's height constant, so the screen under it does not shift.
    setFixedHeight(height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);

    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setText(tr("Menu"));
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Stays hidden until setMenuButtonVisible is called for the narrow layout.
    m_menuButton->hide();
    connect(m_menuButton, &QToolButton::clicked, this, &Header::menuRequested);
    layout->addWidget(m_menuButton);

    m_title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(m_title, 1);

    m_pending->setObjectName(QStringLiteral("enviosPendentes"));
    m_pending->setIconSize(QSize(22, 16));
    // Enter opens the list, as Space and a click do.
    m_pending->setAutoDefault(true);
    m_pending->hide();
    connect(m_pending, &QPushButton::clicked, this, &Header::togglePendingWrites);
    layout->addWidget(m_pending);

    m_bell->setObjectName(QStringLiteral("bell"));
    m_bell->setFixedSize(40, 40);
    m_bell->setIconSize(QSize(20, 20));
    connect(m_bell, &QToolButton::clicked, this, &Header::toggleNotifications);
    layout->addWidget(m_bell);
    m_badge->setObjectName(QStringLiteral("badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(18, 18);
    // This is only a starting place; refreshBell moves the badge again once its text is known.
    m_badge->move(22, 0);

    connect(&services.navigation, &FrameNavigation::currentPageChanged, this, &Header::refreshTitle);
    connect(&services.notifications, &NotificationStore::changed, this, &Header::refreshBell);
    // The bell and menu icons are drawn in the theme's foreground colour, so a theme change
    // redraws them.
    connect(&services.theme, &Theme::changed, this, &Header::refreshBell);
    connect(&services.outbox, &Outbox::changed, this, &Header::refreshPending);
    connect(&services.theme, &Theme::changed, this, &Header::refreshPending);
    // Run once here, so the header is correct before any signal arrives.
    refreshTitle();
    refreshBell();
    refreshPending();
}

void Header::setMenuButtonVisible(bool visible)
{
    m_menuButton->setVisible(visible);
}

void Header::toggleNotifications()
{
    // The notification panel deletes itself on close, so the pointer becomes null and the next
    // click builds a fresh panel.
    if (m_panel) {
        m_panel->close();
        return;
    }
    m_panel = new NotificationPanel(m_services.notifications, m_services.theme, this);
    m_panel->adjustSize();
    const QPoint anchor = m_bell->mapToGlobal(QPoint(m_bell->width(), m_bell->height() + 4));
    // The panel's right edge lines up with the bell's right edge, 4 px below it.
    m_panel->move(anchor.x() - NotificationPanel::panelWidth, anchor.y());
    m_panel->show();
}

void Header::togglePendingWrites()
{
    if (m_pendingPanel) {
        m_pendingPanel->close();
        return;
    }
    m_pendingPanel = new PendingWritesPanel(m_services.outbox, m_services.theme, m_services.ask, this);
    connect(m_pendingPanel, &PendingWritesPanel::correctRequested, this, &Header::correctRequested);
    m_pendingPanel->adjustSize();
    // Under the button, its right edge on the button's, inside the window.
    const QPoint anchor = m_pending->mapToGlobal(QPoint(m_pending->width(), m_pending->height() + 4));
    const int left = window()->mapToGlobal(QPoint(0, 0)).x();
    // The clamp keeps the panel inside the window's left edge. With the window's left at 100 and
    // the anchor at 300, a 360-wide panel would start at -60, so it starts at 100.
    m_pendingPanel->move(std::max(left, anchor.x() - PendingWritesPanel::panelWidth), anchor.y());
    m_pendingPanel->show();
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
    // 150 unread shows "99+", which keeps the badge at most three characters wide.
    m_badge->setText(unread > 99 ? QStringLiteral("99+") : QString::number(unread));
    m_badge->adjustSize();
    // At the bell's top right corner, inside it however many digits it shows.
    m_badge->move(m_bell->width() - m_badge->width(), 0);
    m_badge->setVisible(unread > 0);
}

void Header::refreshPending()
{
    const int pending = m_services.outbox.pendingCount();
    // A panel left open over an empty list is closed as soon as the last write is gone.
    if (pending == 0 && m_pendingPanel)
        m_pendingPanel->close();
    m_pending->setVisible(pending > 0);
    if (pending == 0)
        return;
    const QString text = PendingWrites::countText(pending);
    m_pending->setText(text);
    m_pending->setAccessibleName(text);
    bool refused = false;
    // One refused entry is enough to switch the whole button to the refused look.
    for (const OutboxEntry &entry : m_services.outbox.entries())
        refused |= entry.state == OutboxEntry::State::Refused;
    m_pending->setToolTip(refused ? tr("O servidor recusou um envio: veja o que fazer com ele")
                                  : tr("Guardados neste computador até o servidor responder"));
    // Waiting is the normal course while the server is away: a quiet pill.
    // A refusal needs the user: amber, with a warning sign.
    const bool dark = m_services.theme.isDark();
    QString background, border, foreground;
    if (refused) {
        background = dark ? QStringLiteral("#3b2f12") : QStringLiteral("#fef3c7");
        border = dark ? QStringLiteral("#b45309") : QStringLiteral("#f59e0b");
        foreground = dark ? QStringLiteral("#fcd34d") : QStringLiteral("#92400e");
    } else {
        background = m_services.theme.color(QStringLiteral("secondary")).name();
        border = m_services.theme.color(QStringLiteral("border")).name();
        foreground = m_services.theme.color(QStringLiteral("secondary-foreground")).name();
    }
    m_pending->setProperty("refused", refused);
    // The icon carries its own gap to the text, which the button does not keep.
    const QPixmap symbol = SvgIcons::pixmap(refused ? QStringLiteral("triangle-alert") : QStringLiteral("clock"),
                                            QColor(foreground), 16);
    // The canvas is 22 by 16 logical pixels, matching the icon size set on the button, and scaled
    // by the symbol's pixel ratio. At ratio 2 it is 44 by 32 physical pixels. The 16-wide symbol
    // sits at the left, leaving 6 transparent pixels as the gap.
    QPixmap spaced(QSize(22, 16) * symbol.devicePixelRatio());
    spaced.setDevicePixelRatio(symbol.devicePixelRatio());
    spaced.fill(Qt::transparent);
    QPainter(&spaced).drawPixmap(0, 0, symbol);
    m_pending->setIcon(QIcon(spaced));
    // The focus rule trades a pixel of padding for a thicker border, keeping the button's size.
    // Normal is 1 + 6 = 7 vertically and 1 + 12 = 13 horizontally; focused is 2 + 5 and 2 + 11,
    // the same totals.
    m_pending->setStyleSheet(
        QStringLiteral("QPushButton#enviosPendentes { background: %1; border: 1px solid %2; color: %3; "
                       "border-radius: 8px; padding: 6px 12px; font-weight: 600; }"
                       "QPushButton#enviosPendentes:focus { border: 2px solid %4; padding: 5px 11px; }")
            .arg(background, border, foreground, m_services.theme.color(QStringLiteral("ring")).name()));
}
