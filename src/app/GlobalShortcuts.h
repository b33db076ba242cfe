#pragma once

#include <QObject>
#include <functional>

class FrameNavigation;
class QWidget;

// The frame's keyboard shortcuts while signed in: Ctrl+1..9, Ctrl+I, Ctrl+Tab
// and Ctrl+Shift+Tab switch pages, "?" opens the shortcut guide. None of them
// acts while the focus is in a text field, text area or drop-down list, where
// the keys keep their usual meaning.
class GlobalShortcuts final : public QObject
{
    Q_OBJECT

public:
    GlobalShortcuts(QWidget *frame, FrameNavigation &navigation, std::function<void()> toggleHelp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handle(const class QKeyEvent *event);

    QWidget *m_frame;
    FrameNavigation &m_navigation;
    std::function<void()> m_toggleHelp;
};
