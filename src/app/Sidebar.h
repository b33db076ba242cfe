#pragma once

#include <QWidget>

struct FrameServices;
class QVBoxLayout;
class QToolButton;
class QLabel;

// The menu along the left edge: brand, the permitted pages in groups, the
// user area and the theme button. Expanded it is 256 pixels wide, collapsed 80.
class Sidebar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int expandedWidth = 256;
    static constexpr int collapsedWidth = 80;

    explicit Sidebar(FrameServices &services, QWidget *parent = nullptr);

Q_SIGNALS:
    void pageChosen();

private:
    void rebuild();
    void openUserMenu();
    QWidget *createTopBar(bool collapsed);
    QWidget *createMenu(bool collapsed);
    QWidget *createBottom(bool collapsed);

    FrameServices &m_services;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QToolButton *m_userButton = nullptr;
};
