#include "host/InterfaceHost.h"

#include "app/AppFrame.h"
#include "host/ClientInterface.h"
#include "host/MainWindow.h"

#include <QThread>
#include <QTimer>

InterfaceHost::InterfaceHost(KeyValueStore &localStorage, HttpTransport &transport, QApplication &application,
                             const ClientServices::Settings &settings, MainWindow &window)
    : m_window(window)
    , m_services(localStorage, transport, application, settings, [this] { restart(); })
{
    // The first turn of the event loop tells how deep the program's own loop
    // runs; anything deeper is a dialog's.
    QTimer::singleShot(0, &m_window, [this] { m_baseLoopLevel = QThread::currentThread()->loopLevel(); });
    build();
}

InterfaceHost::~InterfaceHost()
{
    delete m_window.takeCentralWidget();
}

void InterfaceHost::restart()
{
    if (m_restartPending)
        return;
    m_restartPending = true;
    scheduleRestart(0);
}

void InterfaceHost::scheduleRestart(int delayMs)
{
    QTimer::singleShot(delayMs, &m_window, [this] {
        // A dialog running its own event loop (a file chooser, the print
        // dialog) may belong to the frame, and the code after it expects its
        // page alive: the frame goes once that loop has ended.
        if (QThread::currentThread()->loopLevel() > m_baseLoopLevel) {
            scheduleRestart(kNestedLoopRetryMs);
            return;
        }
        m_restartPending = false;
        // The old frame goes before the state it reads from.
        delete m_window.takeCentralWidget();
        m_interface.reset();
        m_services.resetToStart();
        build();
    });
}

bool InterfaceHost::handleFailure(QObject *where, const QString &message)
{
    return m_interface && m_interface->frame()->handleFailure(where, message);
}

void InterfaceHost::build()
{
    m_interface = std::make_unique<ClientInterface>(m_services);
    m_window.setContent(m_interface->frame());
}
