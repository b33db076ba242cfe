#pragma once

#include "api/QueryParams.h"

#include <QString>

// Builds the server's addresses over one base address (no trailing slash).
class ApiConfig
{
public:
    explicit ApiConfig(QString baseUrl);

    const QString &baseUrl() const { return m_baseUrl; }

    // The base address followed by the path, nothing inserted.
    QString getUrl(const QString &path) const;

    QString getClientesUrl(const QString &suffix = {}) const;
    QString getPedidosUrl(const QString &suffix = {}) const;
    QString getProdutosUrl(const QString &suffix = {}) const;
    QString getPedidosProdutosUrl(const QString &suffix = {}) const;
    QString getUsuariosUrl(const QString &suffix = {}) const;
    QString getTabelacoesUrl(const QString &suffix = {}) const;
    QString getPermissoesUrl(const QString &suffix = {}) const;
    QString getTransacoesPagamentoUrl(const QString &suffix = {}) const;
    QString getDashboardUrl(const QString &suffix = {}) const;
    QString getAuthUrl(const QString &suffix) const;

    // Without parameters the address comes back unchanged. With them it is made
    // absolute on the base address and each sendable parameter is appended,
    // form-encoded, in the given order.
    QString buildQueryUrl(const QString &url) const { return url; }
    QString buildQueryUrl(const QString &url, const QueryParams &params) const;

private:
    QString m_baseUrl;
};
