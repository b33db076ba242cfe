#pragma once

#include <QWidget>

class QLabel;

// What the window shows before the session layer takes over: the logo, the
// product and the server this build talks to.
class StartView final : public QWidget
{
    Q_OBJECT

public:
    explicit StartView(const QString &serverAddress, QWidget *parent = nullptr);
};
