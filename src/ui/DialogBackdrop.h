#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QApplication;
class QDialog;
class QWidget;

// While a modal dialog is up, the window behind it is dimmed, so that the
// eye goes to the dialog and nobody takes the frozen window for a live one.
// One rule for every dialog of the program: installed once on the
// application, it lays a translucent sheet over the dialog's parent window
// when the dialog shows and takes it away when the last such dialog goes.
class DialogBackdrop final : public QObject
{
    Q_OBJECT

public:
    explicit DialogBackdrop(QApplication &application);
    ~DialogBackdrop() override;

    // The sheet over a window, while one is laid (for tests).
    QWidget *sheetOver(const QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dialogShown(QDialog *dialog);
    void dialogGone(QObject *dialog);

    QApplication &m_application;
    // Each dimmed window's sheet, and the dialogs that keep it there.
    struct Dimmed
    {
        QPointer<QWidget> sheet;
        QList<QObject *> dialogs;
    };
    QHash<QWidget *, Dimmed> m_dimmed;
};
