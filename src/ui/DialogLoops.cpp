/*
 * Reads the thread's loop depth on the first turn of the event loop and polls every 50 ms until it
 * runs no deeper; before that first turn nothing counts as open.
 */
#include "ui/DialogLoops.h"

#include <QThread>
#include <QTimer>

DialogLoops::DialogLoops(QObject *parent)
    : QObject(parent)
{
    QTimer::singleShot(0, this, [this] { m_baseLevel = QThread::currentThread()->loopLevel(); });
}

bool DialogLoops::anyOpen() const
{
    return QThread::currentThread()->loopLevel() > m_baseLevel;
}

void DialogLoops::afterThem(std::function<void()> action)
{
    if (!anyOpen()) {
        action();
        return;
    }
    QTimer::singleShot(kRetryMs, this, [this, action = std::move(action)]() mutable { afterThem(std::move(action)); });
}
