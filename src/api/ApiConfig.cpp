/*
 * Builds server addresses by joining one base address, a resource's BASE path and a suffix, with
 * nothing inserted between them, and adds form-encoded query parameters to an address resolved
 * against that base.
 */
#include "api/ApiConfig.h"

#include "api/ApiEndpoints.h"

#include <QUrl>

namespace {

QByteArray formEncoded(const QString &text)
{
    // application/x-www-form-urlencoded: a space becomes "+", everything but the
    // unreserved characters and "*" is percent-encoded.
    QByteArray encoded = QUrl::toPercentEncoding(text, "* ");
    // Spaces were kept raw by the exclude list only so they could become "+" here; "a b*" ends as
    // "a+b*".
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace

ApiConfig::ApiConfig(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

QString ApiConfig::getUrl(const QString &path) const
{
    return m_baseUrl + path;
}

QString ApiConfig::getClientesUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::CLIENTES::BASE + suffix);
}

QString ApiConfig::getPedidosUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::PEDIDOS::BASE + suffix);
}

QString ApiConfig::getProdutosUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::PRODUTOS::BASE + suffix);
}

QString ApiConfig::getPedidosProdutosUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::PEDIDOS_PRODUTOS::BASE + suffix);
}

QString ApiConfig::getUsuariosUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::USUARIOS::BASE + suffix);
}

QString ApiConfig::getTabelacoesUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::TABELACOES::BASE + suffix);
}

QString ApiConfig::getPermissoesUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::PERMISSOES::BASE + suffix);
}

QString ApiConfig::getTransacoesPagamentoUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::TRANSACOES_PAGAMENTO::BASE + suffix);
}

QString ApiConfig::getDashboardUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::DASHBOARD::BASE + suffix);
}

QString ApiConfig::getAuthUrl(const QString &suffix) const
{
    return getUrl(ApiEndpoints::AUTH::BASE + suffix);
}

QString ApiConfig::buildQueryUrl(const QString &url, const QueryParams &params) const
{
    const QUrl base(m_baseUrl + QLatin1Char('/'));
    QUrl absolute = base.resolved(QUrl(url));

    // A query already in the address is kept, and the parameters follow it after "&".
    QByteArray query = absolute.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : params) {
        const std::optional<QString> text = QueryParamText::textOf(value);
        // A parameter that textOf gives no text for is left out, its name included.
        if (!text)
            continue;
        if (!query.isEmpty())
            query += '&';
        query += formEncoded(name) + '=' + formEncoded(*text);
    }
    if (!query.isEmpty())
        absolute.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return absolute.toString(QUrl::FullyEncoded);
}
