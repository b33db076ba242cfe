#include "ui/DialogBackdrop.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>

namespace {

// The translucent sheet: it only paints and follows its window's size.
class Sheet final : public QWidget
{
public:
    explicit Sheet(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("dialogBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 115));
    }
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
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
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
    connect(dialog, &QObject::destroyed, this, &DialogBackdrop::dialogGone, Qt::UniqueConnection);
    if (!dimmed.sheet)
        dimmed.sheet = new Sheet(window);
    dimmed.sheet->setGeometry(window->rect());
    dimmed.sheet->show();
    dimmed.sheet->raise();
}

void DialogBackdrop::dialogGone(QObject *dialog)
{
    for (auto it = m_dimmed.begin(); it != m_dimmed.end(); ++it) {
        if (!it->dialogs.removeAll(dialog))
            continue;
        if (it->dialogs.isEmpty()) {
            delete it->sheet.data();
            m_dimmed.erase(it);
        }
        return;
    }
}
