#pragma once

#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "components/ListState.h"
#include "components/Toaster.h"
#include "host/OutboxReports.h"

#include <QHash>
#include <memory>
#include <unordered_map>

class AppFrame;
class ClientServices;

// One life of the interface: the frame's navigation state and its widgets.
// Restarting the interface replaces it with a fresh one.
class ClientInterface
{
public:
    explicit ClientInterface(ClientServices &services);

    // The frame, to be put in the window (which takes it over).
    AppFrame *frame() const { return m_frame; }

    ListState &listState(const QString &screen);
    // What the frame's widgets share; tests put their own answers in its seams.
    FrameServices &frameServices() { return m_frameServices; }

private:
    std::unordered_map<QString, std::unique_ptr<ListState>> m_listStates;
    FrameNavigation m_navigation;
    Toaster m_toaster;
    OutboxReports m_outboxReports;
    FrameServices m_frameServices;
    AppFrame *m_frame;
};
