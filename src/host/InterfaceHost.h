#pragma once

#include "host/ClientServices.h"

#include <memory>

class ClientInterface;
class DialogLoops;
class MainWindow;

// Keeps the interface in the window: builds it at start and, when asked to
// restart, drops it with all its in-memory state and builds it again.
class InterfaceHost
{
public:
    InterfaceHost(KeyValueStore &localStorage, HttpTransport &transport, QApplication &application,
                  const ClientServices::Settings &settings, MainWindow &window);
    ~InterfaceHost();

    ClientServices &services() { return m_services; }
    ClientInterface &interface() { return *m_interface; }

    // Deferred to the next turn of the event loop, so that whatever asked for
    // it (a button of the old interface, a request) has finished first, and
    // until no dialog's own event loop is open.
    void restart();
    // A failure that escaped a widget's code; true when the interface took it.
    bool handleFailure(QObject *where, const QString &message);

private:
    void build();

    MainWindow &m_window;
    ClientServices m_services;
    std::unique_ptr<ClientInterface> m_interface;
    std::unique_ptr<DialogLoops> m_dialogLoops;
    bool m_restartPending = false;
};
