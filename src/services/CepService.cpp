/*
 * Fetches an address for a postal code from the configured host and turns the JSON answer into an
 * Address, turning each failure into an ApiError whose text is shown to the user. A transport
 * failure becomes a Transport error, a bad status or an unparsable body becomes a server error,
 * and an answer flagged erro becomes not found.
 */
#include "services/CepService.h"

#include "api/ApiError.h"
#include "api/HttpTransport.h"
#include "api/JsonText.h"

#include <QJsonObject>

namespace {
// The lookup has no time-out of its own; this only keeps a dead connection
// from holding the field busy forever.
constexpr int kSafetyTimeoutMs = 30000;
// Built outside the coroutine: GCC 12 mishandles initializer lists in coroutines.
HttpRequest requestFor(const QString &host, const QString &cepDigits)
{
    return HttpRequest::make("GET", QUrl(host + QStringLiteral("/ws/%1/json/").arg(cepDigits)),
                             {{"Accept", "application/json"}});
}

} // namespace

CepService::CepService(HttpTransport &transport, QString host)
    : m_transport(transport)
    , m_host(std::move(host))
{
}

QCoro::Task<CepService::Address> CepService::lookup(QString cepDigits)
{
    const QString unreachable =
        QStringLiteral("Erro ao buscar CEP. Verifique sua conexão ou preencha manualmente.");
    HttpReply reply;
    try {
        reply = co_await m_transport.fetchWithTimeout(requestFor(m_host, cepDigits), kSafetyTimeoutMs);
    } catch (const ApiError &) {
        // The transport's own message is dropped, so the field always shows the same hint.
        throw ApiError(ApiError::Kind::Transport, unreachable);
    }
    const std::optional<QJsonValue> body = JsonText::parse(reply.body);
    if (!reply.ok() || !body)
        throw ApiError::server(unreachable, reply.status);
    const QJsonObject answer = body->toObject();
    const QJsonValue erro = answer.value(QStringLiteral("erro"));
    // The flag is accepted both as a JSON boolean and as the string "true".
    if (erro.toBool() || erro.toString() == QLatin1String("true"))
        throw ApiError::server(QStringLiteral("CEP não encontrado. Preencha o endereço manualmente."),
                               reply.status);
    const auto text = [&answer](const char *key) {
        return answer.value(QLatin1String(key)).toString();
    };
    const QString uf = text("uf");
    // A missing or empty uf falls back to SP.
    co_return Address{text("logradouro"), text("bairro"), text("localidade"),
                      uf.isEmpty() ? QStringLiteral("SP") : uf};
}
