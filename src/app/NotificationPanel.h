#pragma once

#include <QFrame>

class NotificationStore;
class Theme;
class QVBoxLayout;

// The list of in-app notifications under the bell: newest first, marked read
// one by one or all at once, deleted or cleared.
class NotificationPanel final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 384;

    NotificationPanel(NotificationStore &store, Theme &theme, QWidget *parent = nullptr);

private:
    void rebuild();
    QWidget *entryFor(const struct Notification &notification);

    NotificationStore &m_store;
    Theme &m_theme;
    QVBoxLayout *m_list;
    QWidget *m_content = nullptr;
};
