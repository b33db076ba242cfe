#pragma once

#include <QPointer>
#include <QWidget>

struct FrameServices;
class NotificationPanel;
class QLabel;
class QToolButton;

// The bar over the current screen: the page title, the "Menu" button of the
// narrow layout, and the bell with its unread badge.
class Header final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 72;

    explicit Header(FrameServices &services, QWidget *parent = nullptr);

    void setMenuButtonVisible(bool visible);
    void toggleNotifications();

Q_SIGNALS:
    void menuRequested();

private:
    void refreshTitle();
    void refreshBell();

    FrameServices &m_services;
    QToolButton *m_menuButton;
    QLabel *m_title;
    QToolButton *m_bell;
    QLabel *m_badge;
    QPointer<NotificationPanel> m_panel;
};
