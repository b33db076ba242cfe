/*
 * Routes an outcome to the toast of the window it was made for while that window lives, otherwise
 * to the notification store captured at construction.
 */
#include "components/OutcomeReporter.h"

#include "components/NotificationStore.h"
#include "components/Toaster.h"

OutcomeReporter::OutcomeReporter(Toaster &toaster)
    : m_toaster(&toaster)
    , m_notifications(&toaster.notifications())
    , m_owner(toaster.notifications().owner())
{
}

void OutcomeReporter::report(const QString &text, const QString &type) const
{
    // A changed owner means endOwner() ran after this reporter was made, so the outcome is dropped
    // instead of reaching the next user.
    if (!m_notifications || m_notifications->owner() != m_owner)
        return;
    if (m_toaster)
        m_toaster->addToast(text, type);
    else if (m_notifications)
        m_notifications->addNotification(text, type);
}
