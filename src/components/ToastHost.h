#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class Theme;
class Toast;
class Toaster;
class QWidget;

// Draws a Toaster's toasts over a window, above everything, 16 pixels from
// its right edge: the newest 16 pixels from the top, the older ones in a
// column below it, 8 pixels apart, moving up as those above them go. A
// toast's close button removes its entry.
class ToastHost final : public QObject
{
    Q_OBJECT

public:
    ToastHost(Toaster &toaster, Theme &theme, QWidget *window);

    QList<Toast *> toasts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void place() const;

    Toaster &m_toaster;
    Theme &m_theme;
    QPointer<QWidget> m_window;
    QList<QPair<QString, QPointer<Toast>>> m_shown;
};
