#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class Theme;
class Toast;
class Toaster;
class QWidget;

// Draws a Toaster's toasts over a window: each 16 pixels from the top and
// right edges, above everything, a newer one covering an older one. A toast's
// close button removes its entry.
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
    void place(Toast *toast) const;

    Toaster &m_toaster;
    Theme &m_theme;
    QPointer<QWidget> m_window;
    QList<QPair<QString, QPointer<Toast>>> m_shown;
};
