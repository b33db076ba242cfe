#pragma once

#include "api/ApiConfig.h"
#include "api/ApiEnvironment.h"
#include "platform/FileKeyValueStore.h"
#include "platform/MemoryKeyValueStore.h"

#include <memory>

class HttpTransport;

// What the whole interface shares for the life of the process: the local
// storages, the server's addresses and the transport with its cookie store.
// Building it fails with std::runtime_error when the user's data folder or the
// embedded resources cannot be had.
class AppContext
{
public:
    AppContext(const QString &dataDirectory, const ApiEnvironment &environment);
    ~AppContext();

    KeyValueStore &localStorage() { return m_localStorage; }
    KeyValueStore &sessionStorage() { return m_sessionStorage; }
    const ApiEnvironment &environment() const { return m_environment; }
    const ApiConfig &apiConfig() const { return m_apiConfig; }
    HttpTransport &transport() { return *m_transport; }

private:
    ApiEnvironment m_environment;
    ApiConfig m_apiConfig;
    FileKeyValueStore m_localStorage;
    MemoryKeyValueStore m_sessionStorage;
    std::unique_ptr<HttpTransport> m_transport;
};
