#include "host/ClientInterface.h"

#include "app/AppFrame.h"
#include "host/ClientServices.h"

ClientInterface::ClientInterface(ClientServices &services)
    : m_navigation(services.auth)
    , m_frameServices{services.auth,  services.notifications, services.theme, m_navigation,
                      services.pages, services.permissionSync, [&services] { services.restartInterface(); }}
    , m_frame(new AppFrame(m_frameServices))
{
}
