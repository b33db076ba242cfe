/*
 * Builds one life of the interface. Navigation, toaster and outbox reports are made first, then
 * the FrameServices bundle that hands them and the shared services to the frame, and the frame
 * last, following the members' declared order. The bundle's callbacks capture this interface, so
 * they point at it only while it lives.
 */
#include "host/ClientInterface.h"

#include "app/AppFrame.h"
#include "app/QuestionDialog.h"
#include "host/ClientServices.h"

ClientInterface::ClientInterface(ClientServices &services)
    : m_navigation(services.auth, services.pages.screens())
    , m_toaster(services.notifications)
    , m_outboxReports(services.outbox, m_toaster)
    , m_frameServices{services.auth,
                      services.notifications,
                      services.theme,
                      m_navigation,
                      services.pages,
                      services.icons,
                      m_toaster,
                      services.permissionSync,
                      services.reach,
                      services.outbox,
                      [&services] { services.restartInterface(); },
                      [this](const QString &screen) -> ListState & {
                          return listState(screen);
                      },
                      // The order entry takes the refused order, now or as it opens.
                      [this, &services](const QByteArray &key) {
                          m_navigation.navigate(QStringLiteral("Novo Pedido"));
                          services.outbox.requestCorrection(key);
                      },
                      &QuestionDialog::ask,
                      &services.counterCopy}
    , m_frame(new AppFrame(m_frameServices))
{
}

ListState &ClientInterface::listState(const QString &screen)
{
    // operator[] inserts an empty pointer for a screen not seen before; the state is made on first
    // request and then kept per screen name for this interface's life.
    std::unique_ptr<ListState> &state = m_listStates[screen];
    if (!state)
        state = std::make_unique<ListState>();
    return *state;
}
