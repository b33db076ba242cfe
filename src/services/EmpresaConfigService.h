#pragma once

#include "services/EmpresaConfig.h"

#include <QCoroTask>

#include <optional>

class ApiConfig;
class HttpClient;

// The company's details (/api/Config/v1/empresa), read once and kept until
// they are saved.
class EmpresaConfigService
{
public:
    EmpresaConfigService(HttpClient &http, const ApiConfig &config);

    // Never fails: without an answer it yields the empty record (and keeps
    // nothing). For what only shows the details, such as a receipt's heading.
    QCoro::Task<EmpresaConfig> get();
    // The same, but a failed read fails with the message for the user: what
    // edits the record must never start from an empty one it did not read.
    QCoro::Task<EmpresaConfig> read();
    // Yields the server's message; a success drops the kept record.
    QCoro::Task<QString> update(EmpresaConfig record);
    void clearCache() { m_cached.reset(); }

private:
    QString url() const;

    HttpClient &m_http;
    const ApiConfig &m_config;
    std::optional<EmpresaConfig> m_cached;
};
