#pragma once

#include <QPointer>
#include <QWidget>

struct FrameServices;
class Header;
class PageHost;
class QuickGuide;
class QToolButton;
class ShortcutsDialog;
class Sidebar;

// The signed-in frame: sidebar, header, the current screen in a centred
// column, the quick guide button and the shortcuts. Below 1024 pixels the
// sidebar becomes a slide-in panel over a dimmed backdrop.
class Shell final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int narrowBelow = 1024;
    static constexpr int maxColumnWidth = 1400;
    // Room under the page for the guide button (48) and its margins.
    static constexpr int guideButtonClearance = 80;

    explicit Shell(FrameServices &services, QWidget *parent = nullptr);

    PageHost &pageHost() { return *m_pageHost; }
    void toggleHelp();
    bool isHelpOpen() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutOverlays();
    void setNarrow(bool narrow);
    void setSlideInOpen(bool open);
    void toggleQuickGuide();

    FrameServices &m_services;
    Sidebar *m_sidebar;
    Header *m_header;
    PageHost *m_pageHost;
    QWidget *m_backdrop;
    QToolButton *m_guideButton;
    QPointer<ShortcutsDialog> m_help;
    QPointer<QuickGuide> m_guide;
    bool m_narrow = false;
};
