#pragma once

#include <QPointer>
#include <QWidget>

struct FrameServices;
class NotificationPanel;
class PendingWritesPanel;
class QLabel;
class QPushButton;
class QToolButton;

// The bar over the current screen: the page title, the "Menu" button of the
// narrow layout, the writes still kept for the server (while there are any),
// and the bell with its unread badge.
class Header final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 72;

    explicit Header(FrameServices &services, QWidget *parent = nullptr);

    void setMenuButtonVisible(bool visible);
    void toggleNotifications();
    void togglePendingWrites();

Q_SIGNALS:
    void menuRequested();
    // The user chose to correct this refused order.
    void correctRequested(const QByteArray &key);

private:
    void refreshTitle();
    void refreshBell();
    void refreshPending();

    FrameServices &m_services;
    QToolButton *m_menuButton;
    QLabel *m_title;
    QPushButton *m_pending;
    QToolButton *m_bell;
    QLabel *m_badge;
    QPointer<NotificationPanel> m_panel;
    QPointer<PendingWritesPanel> m_pendingPanel;
};
