#pragma once

#include <QWidget>

class LocalCatalog;
class QLabel;
class QPushButton;
class QTimer;
class ServerReach;
class Theme;

// The calm line under the header while the server does not answer: that the
// server cannot be reached, when it was last tried, when it is tried again
// (counting down), that what the screen shows may be out of date, and a
// button to try at once. It goes by itself when the server answers again.
class ConnectionNotice final : public QWidget
{
    Q_OBJECT

public:
    ConnectionNotice(ServerReach &reach, Theme &theme, const LocalCatalog *localCopy = nullptr,
                     QWidget *parent = nullptr);

    // The detail line as it reads now.
    QString detail() const;

private:
    void refresh();
    void paint();

    ServerReach &m_reach;
    const LocalCatalog *m_localCopy;
    Theme &m_theme;
    QLabel *m_title;
    QLabel *m_detail;
    QPushButton *m_retry;
    QTimer *m_countdown;
};
