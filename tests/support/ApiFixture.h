#pragma once

#include "SessionFixture.h"
#include "api/HttpClient.h"
#include "api/Outbox.h"
#include "components/RequestCache.h"
#include "session/SessionRenewal.h"

// A signed-in request pipeline against a server, with its own cache and
// outbox, as the services use it in the program.
struct ApiFixture
{
    explicit ApiFixture(const QString &baseUrl, int timeoutMs = 10000)
        : session(baseUrl)
        , http(session.transport, renewal, baseUrl, timeoutMs)
    {
        outbox.open(QString());
    }
    // What is still under way ends while the pipeline that awaits it lives.
    ~ApiFixture() { drainRequests(session.transport); }
    ApiFixture(const ApiFixture &) = delete;
    ApiFixture &operator=(const ApiFixture &) = delete;

    SessionFixture session;
    int restarts = 0;
    SessionRenewal renewal{session.service, session.store, [this] { ++restarts; }};
    HttpClient http;
    RequestCache cache;
    // Kept in memory: a test that plays a restart opens a file of its own.
    Outbox outbox{http};
    const ApiConfig &config = session.config;
};
