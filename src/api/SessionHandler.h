#pragma once

#include <QCoroTask>

// What the request pipeline needs from the session layer when the server
// answers 401: a renewal of the session, and the sign-out when it fails.
class SessionHandler
{
public:
    virtual ~SessionHandler() = default;

    // True when the server renewed the session cookies.
    virtual QCoro::Task<bool> renewSession() = 0;
    // Signs the user out (server logout, stored profile, cache and notifications
    // cleared) and brings the interface back to its start state. Called at most
    // once by the pipeline; it must not throw.
    virtual void endSession() = 0;
};
