/*
 * Wraps Qt's event dispatch so that an exception thrown while an event is handled goes to an
 * optional failure handler.
 */
#include "host/SpinWellApplication.h"

#include <QLoggingCategory>

#include <exception>

SpinWellApplication::SpinWellApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool SpinWellApplication::notify(QObject *receiver, QEvent *event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message.clear();
    }
    // A handler that returns true counts the event as handled. Otherwise, or with no handler,
    // qFatal ends the program. Non-standard exceptions arrive with an empty message.
    if (m_failureHandler && m_failureHandler(receiver, message))
        return true;
    qFatal("Unhandled failure while handling an event: %s", qPrintable(message));
}
