/*
 * Shows the NotificationStore's notifications in a pop-up that deletes itself when closed. Every
 * store change makes rebuild discard the whole content and build it again. The buttons on each
 * entry and at the top call the store, whose changed signal then triggers that rebuild, so the
 * panel never edits its own widgets in place. entryFor builds one row; lookOf picks its icon and
 * colour by type.
 */
#include "app/NotificationPanel.h"

#include "components/NotificationStore.h"
#include "components/RelativeTime.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TypeLook
{
    const char *icon;
    QColor color;
};

// Any type other than success or error, including an empty one, gets the info look.
TypeLook lookOf(const QString &type)
{
    if (type == QLatin1String("success"))
        return {"circle-check", QColor(0x16, 0xa3, 0x4a)};
    if (type == QLatin1String("error"))
        return {"triangle-alert", QColor(0xdc, 0x26, 0x26)};
    return {"info", QColor(0x25, 0x63, 0xeb)};
}

} // namespace

NotificationPanel::NotificationPanel(NotificationStore &store, Theme &theme, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_store(store)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the pop-up must not reopen it through the button under it.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(panelWidth);
    // The maximum height equals the fixed width, so the panel is never taller than it is wide.
    setMaximumHeight(panelWidth);
    m_list = new QVBoxLayout(this);
    m_list->setContentsMargins(0, 0, 0, 0);
    connect(&m_store, &NotificationStore::changed, this, &NotificationPanel::rebuild);
    rebuild();
}

void NotificationPanel::rebuild()
{
    // The old content is deleted later rather than now. The rebuild can come from a click on one
    // of its own buttons, whose clicked signal is still being delivered.
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);

    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(tr("Notificações"), m_content);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    top->addWidget(heading);
    top->addStretch();
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    if (m_store.unreadCount() > 0) {
        auto *markAll = new QToolButton(m_content);
        markAll->setObjectName(QStringLiteral("markAllRead"));
        markAll->setIcon(SvgIcons::icon(QStringLiteral("check"), muted));
        markAll->setToolTip(tr("Marcar todas como lidas"));
        connect(markAll, &QToolButton::clicked, &m_store, &NotificationStore::markAllAsRead);
        top->addWidget(markAll);
    }
    auto *closeButton = new QToolButton(m_content);
    closeButton->setIcon(SvgIcons::icon(QStringLiteral("x"), muted));
    closeButton->setToolTip(tr("Fechar"));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    top->addWidget(closeButton);
    layout->addLayout(top);

    if (m_store.notifications().isEmpty()) {
        auto *empty = new QLabel(m_content);
        empty->setPixmap(SvgIcons::pixmap(QStringLiteral("info"), muted, 32));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
        auto *text = new QLabel(tr("Nenhuma notificação"), m_content);
        text->setObjectName(QStringLiteral("muted"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    } else {
        auto *scroll = new QScrollArea(m_content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Created without a parent; setWidget then hands it to the scroll area.
        auto *entries = new QWidget;
        auto *entriesLayout = new QVBoxLayout(entries);
        entriesLayout->setContentsMargins(0, 0, 0, 0);
        for (const Notification &notification : m_store.notifications())
            entriesLayout->addWidget(entryFor(notification));
        entriesLayout->addStretch();
        scroll->setWidget(entries);
        layout->addWidget(scroll, 1);
        auto *clear = new QPushButton(tr("Limpar todas"), m_content);
        clear->setObjectName(QStringLiteral("clearAll"));
        connect(clear, &QPushButton::clicked, &m_store, &NotificationStore::clearAll);
        layout->addWidget(clear);
    }
    m_list->addWidget(m_content);
}

QWidget *NotificationPanel::entryFor(const Notification &notification)
{
    auto *entry = new QFrame;
    entry->setObjectName(QStringLiteral("notification"));
    entry->setProperty("type", notification.type);
    entry->setProperty("read", notification.read);
    auto *layout = new QHBoxLayout(entry);
    const TypeLook look = lookOf(notification.type);
    auto *icon = new QLabel(entry);
    icon->setPixmap(SvgIcons::pixmap(QLatin1String(look.icon), look.color));
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    auto *message = new QLabel(entry);
    message->setObjectName(QStringLiteral("notificationMessage"));
    message->setWordWrap(true);
    // At most two lines: the rest is cut with an ellipsis.
    const QFontMetrics metrics(message->font());
    // elidedText measures a single line, so twice the room beside the icon and buttons gives about
    // two wrapped lines. For a panel width of 360, that is (360 - 120) × 2 = 480 pixels. The
    // tooltip keeps the full text.
    message->setText(metrics.elidedText(notification.message, Qt::ElideRight, (panelWidth - 120) * 2));
    message->setToolTip(notification.message);
    texts->addWidget(message);
    // The age is taken from the store's clock, not the system clock directly.
    auto *when = new QLabel(RelativeTime::format(m_store.now() - notification.timestamp), entry);
    when->setObjectName(QStringLiteral("muted"));
    texts->addWidget(when);
    layout->addLayout(texts, 1);

    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    if (!notification.read) {
        auto *markRead = new QToolButton(entry);
        markRead->setObjectName(QStringLiteral("markRead"));
        markRead->setText(QStringLiteral("●"));
        // The dot uses the type's colour, so an unread mark matches its icon.
        markRead->setStyleSheet(QStringLiteral("color: %1;").arg(look.color.name()));
        markRead->setToolTip(tr("Marcar como lida"));
        connect(markRead, &QToolButton::clicked, this,
                [this, id = notification.id] { m_store.markAsRead(id); });
        layout->addWidget(markRead, 0, Qt::AlignTop);
    }
    auto *remove = new QToolButton(entry);
    remove->setObjectName(QStringLiteral("deleteNotification"));
    remove->setIcon(SvgIcons::icon(QStringLiteral("x"), muted, 14));
    remove->setToolTip(tr("Excluir notificação"));
    connect(remove, &QToolButton::clicked, this,
            [this, id = notification.id] { m_store.deleteNotification(id); });
    layout->addWidget(remove, 0, Qt::AlignTop);
    return entry;
}
