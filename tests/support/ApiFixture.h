#pragma once

#include "SessionFixture.h"
#include "api/HttpClient.h"
#include "components/RequestCache.h"
#include "session/SessionRenewal.h"

// A signed-in request pipeline against a server, with its own cache, as the
// services use it in the program.
struct ApiFixture
{
    explicit ApiFixture(const QString &baseUrl)
        : session(baseUrl)
        , http(session.transport, renewal, baseUrl)
    {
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
    const ApiConfig &config = session.config;
};
