#include "ui/DialogBackdrop.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// What a press on the dimmed window does to a dialog that allows it.
class PressToClose final : public QObject
{
    Q_OBJECT

public:
    PressToClose(QDialog *dialog, std::function<void()> close)
        : QObject(dialog)
        , m_close(std::move(close))
    {
    }

    void run() const { m_close(); }

private:
    std::function<void()> m_close;
};

PressToClose *pressToClose(const QDialog *dialog)
{
    return dialog->findChild<PressToClose *>(QString(), Qt::FindDirectChildrenOnly);
}

// The translucent sheet: it paints, follows its window's size and takes all
// the mouse input meant for the window under it.
class Sheet final : public QWidget
{
public:
    Sheet(QWidget *window, std::function<void()> pressed)
        : QWidget(window)
        , m_pressed(std::move(pressed))
    {
        setObjectName(QStringLiteral("dialogBackdrop"));
        setFocusPolicy(Qt::NoFocus);
        // Neither its own menu nor the window's.
        setContextMenuPolicy(Qt::PreventContextMenu);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 115));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_pressed();
    }
    // A double click is one press more, which must not close a second dialog.
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    std::function<void()> m_pressed;
};

} // namespace

DialogBackdrop::DialogBackdrop(QApplication &application)
    : m_application(application)
{
    m_application.installEventFilter(this);
}

DialogBackdrop::~DialogBackdrop()
{
    m_application.removeEventFilter(this);
    for (const Dimmed &dimmed : std::as_const(m_dimmed))
        delete dimmed.sheet.data();
}

void DialogBackdrop::closeOnPress(QDialog *dialog, std::function<void()> close)
{
    delete pressToClose(dialog);
    if (!close)
        close = [dialog] { dialog->reject(); };
    new PressToClose(dialog, std::move(close));
}

QWidget *DialogBackdrop::sheetOver(const QWidget *window) const
{
    return m_dimmed.value(const_cast<QWidget *>(window)).sheet.data();
}

bool DialogBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
            dialogShown(dialog);
        break;
    case QEvent::Hide:
        if (qobject_cast<QDialog *>(watched))
            dialogGone(watched);
        break;
    case QEvent::Resize:
        if (auto *window = qobject_cast<QWidget *>(watched); window && m_dimmed.contains(window)) {
            if (QWidget *sheet = m_dimmed.value(window).sheet)
                sheet->setGeometry(window->rect());
        }
        break;
    case QEvent::ShortcutOverride:
        // Taken as the widget's own key, which then goes nowhere: no shortcut
        // of a dimmed window fires.
        if (isDimmed(watched)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (isDimmed(watched))
            return true;
        break;
    case QEvent::Close:
        // The window system's close button of a dimmed window does nothing,
        // as it does on a window that Qt freezes.
        if (event->spontaneous() && isDimmedWindow(watched)) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowActivate:
        // A dimmed window made active (a press refused, the window system's
        // switcher) hands the keys back to the dialog over it.
        if (isDimmedWindow(watched)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QDialog *top = topDialog())
                        top->activateWindow();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool DialogBackdrop::isDimmed(const QObject *object) const
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && m_dimmed.contains(widget->window());
}

bool DialogBackdrop::isDimmedWindow(const QObject *object) const
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow() && m_dimmed.contains(const_cast<QWidget *>(widget));
}

QDialog *DialogBackdrop::topDialog() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

void DialogBackdrop::dialogShown(QDialog *dialog)
{
    // Only a dialog that freezes the window behind it dims it.
    if (dialog->windowModality() == Qt::NonModal || !dialog->parentWidget())
        return;
    QWidget *window = dialog->parentWidget()->window();
    if (window == dialog)
        return;
    Dimmed &dimmed = m_dimmed[window];
    if (dimmed.dialogs.contains(dialog))
        return;
    dimmed.dialogs.append(dialog);
    m_shown.append(dialog);
    connect(dialog, &QObject::destroyed, this, &DialogBackdrop::dialogGone, Qt::UniqueConnection);
    if (pressToClose(dialog)) {
        // Not yet on the screen: what it blocks is settled when it gets there.
        if (QWindow *handle = dialog->windowHandle()) {
            handle->setTransientParent(nullptr);
            handle->setModality(Qt::WindowModal);
        }
        // Installed again, this filter comes first: the window's keys are
        // dropped before the shortcuts that other filters read from them.
        m_application.installEventFilter(this);
    }
    if (!dimmed.sheet)
        dimmed.sheet = new Sheet(window, [this] { sheetPressed(); });
    dimmed.sheet->setGeometry(window->rect());
    dimmed.sheet->show();
    dimmed.sheet->raise();
}

void DialogBackdrop::sheetPressed()
{
    const QPointer<QDialog> top = topDialog();
    if (!top || !pressToClose(top))
        return;
    // Closed once the press has been handled, not inside it: the sheet may go
    // with the dialog. A second press meanwhile finds it gone or asking.
    QMetaObject::invokeMethod(
        this,
        [this, top] {
            if (!top || top != topDialog())
                return;
            if (const PressToClose *close = pressToClose(top))
                close->run();
        },
        Qt::QueuedConnection);
}

void DialogBackdrop::dialogGone(QObject *dialog)
{
    m_shown.removeIf([dialog](const QPointer<QDialog> &shown) { return !shown || shown.data() == dialog; });
    for (auto it = m_dimmed.begin(); it != m_dimmed.end(); ++it) {
        if (!it->dialogs.removeAll(dialog))
            continue;
        if (it->dialogs.isEmpty()) {
            // Perhaps in the middle of handling its own press.
            if (QWidget *sheet = it->sheet) {
                sheet->hide();
                sheet->deleteLater();
            }
            m_dimmed.erase(it);
        }
        return;
    }
}

#include "DialogBackdrop.moc"
