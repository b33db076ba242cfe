#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QApplication;
class QDialog;
class QWidget;

// While a modal dialog is up, the window behind it is dimmed, so that the
// eye goes to the dialog and nobody takes the frozen window for a live one.
// One rule for every dialog of the program: installed once on the
// application, it lays a translucent sheet over the dialog's parent window
// when the dialog shows and takes it away when the last such dialog goes.
//
// Some dialogs also close on a press on that dimmed window (closeOnPress).
// Qt sends a window frozen by a modal dialog no mouse input at all, so such
// a dialog does not freeze its window through Qt: it is shown without a
// transient parent (a window-modal dialog then blocks no other window, and
// stays the application's modal window), and the sheet itself keeps the
// window from being used: it takes every press, the keys sent to the window
// go nowhere, its window system close does nothing, and its activation is
// handed back to the dialog on top.
class DialogBackdrop final : public QObject
{
    Q_OBJECT

public:
    explicit DialogBackdrop(QApplication &application);
    ~DialogBackdrop() override;

    // Lets a press on the dimmed window close dialog while it is the dialog
    // on top, as its own close button would: close runs then (a dialog that
    // refuses while saving, or asks before it loses what was typed, decides
    // there), else reject(). Set before the dialog is shown.
    static void closeOnPress(QDialog *dialog, std::function<void()> close = {});

    // The sheet over a window, while one is laid (for tests).
    QWidget *sheetOver(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dialogShown(QDialog *dialog);
    void dialogGone(QObject *dialog);
    void sheetPressed();
    // A widget in a dimmed window; that window itself.
    bool isDimmed(const QObject *object) const;
    bool isDimmedWindow(const QObject *object) const;
    QDialog *topDialog() const;

    QApplication &m_application;
    // Each dimmed window's sheet, and the dialogs that keep it there.
    struct Dimmed
    {
        QPointer<QWidget> sheet;
        QList<QObject *> dialogs;
    };
    QHash<QWidget *, Dimmed> m_dimmed;
    // The modal dialogs in the order they showed: the last is on top.
    QList<QPointer<QDialog>> m_shown;
};
