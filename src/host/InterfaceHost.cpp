#include "host/InterfaceHost.h"

#include "app/AppFrame.h"
#include "host/ClientInterface.h"
#include "host/MainWindow.h"
#include "ui/DialogLoops.h"

#include <QTimer>

InterfaceHost::InterfaceHost(KeyValueStore &localStorage, HttpTransport &transport, QApplication &application,
                             const ClientServices::Settings &settings, MainWindow &window)
    : m_window(window)
    , m_services(localStorage, transport, application, settings, [this] { restart(); })
    , m_dialogLoops(std::make_unique<DialogLoops>(nullptr))
{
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
    QTimer::singleShot(0, m_dialogLoops.get(), [this] {
        // A dialog running its own event loop (a file chooser, the print
        // dialog) may belong to the frame: the frame goes once that loop has
        // ended.
        m_dialogLoops->afterThem([this] {
            m_restartPending = false;
            // The old frame goes before the state it reads from.
            delete m_window.takeCentralWidget();
            m_interface.reset();
            m_services.resetToStart();
            build();
        });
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
