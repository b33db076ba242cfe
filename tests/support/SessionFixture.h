/*
 * Wires one client's session stack for a test: an in-memory key-value store, an HTTP transport
 * with its own new cookie jar, the config for the given address, and an AuthService and AuthStore
 * built on them. signIn runs AuthStore::login to its end and reports whether it succeeded.
 */
#pragma once

#include "DrainRequests.h"
#include "TaskOutcome.h"
#include "api/ApiConfig.h"
#include "api/HttpTransport.h"
#include "platform/MemoryKeyValueStore.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"

#include <QNetworkCookieJar>

// The session layer of one client over a server address, with its own cookies
// and local storage.
struct SessionFixture
{
    explicit SessionFixture(const QString &baseUrl)
        : config(baseUrl)
    {
    }
    ~SessionFixture() { drainRequests(transport); }
    SessionFixture(const SessionFixture &) = delete;
    SessionFixture &operator=(const SessionFixture &) = delete;

    bool signIn(const QString &company, const QString &username, const QString &password)
    {
        // TaskOutcomes::await runs the login in a nested event loop and catches an ApiError. The
        // result is true only when no such error was caught.
        return !TaskOutcomes::await(
                    [&]() -> QCoro::Task<bool> {
                        co_await store.login({username, password, company});
                        co_return true;
                    }())
                    .error;
    }

    // Members are built in this order and destroyed in reverse. service and store take storage,
    // transport and config, which therefore exist before them and outlive them.
    MemoryKeyValueStore storage;
    HttpTransport transport{new QNetworkCookieJar, 10000};
    ApiConfig config;
    AuthService service{transport, config, storage, 10000};
    AuthStore store{service, storage};
};
