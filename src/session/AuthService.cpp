/*
 * Performs the session calls on the auth endpoints through HttpTransport, each with the same
 * timeout. It keeps the signed-in profile as JSON text in the key-value store under storageKey.
 * login stores the profile it receives, logout removes it after the server call even when that
 * call throws an ApiError, and getUser reads it back. updateUserModules rewrites the profile's
 * modules with what fetchUpdatedModules has grouped from flat permission rows. validateToken,
 * refreshToken and fetchUpdatedModules turn an ApiError into false or an empty optional with a
 * warning, while login throws ApiError on failure.
 */
#include "session/AuthService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/ApiError.h"
#include "api/HttpTransport.h"
#include "api/JsonText.h"
#include "platform/KeyValueStore.h"
#include "session/SessionLog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A body that does not parse as JSON, or is not an object, becomes an empty object, so callers can
// read missing keys without checking.
QJsonObject objectOf(const QByteArray &body)
{
    return JsonText::parse(body).value_or(QJsonValue()).toObject();
}

// The server's own text wins, processMessage before message. A fixed text by status is used only
// when both are empty or absent; for example, a 404 with an empty body gives the generic text
// ending "(Código: 404)".
QString loginFailure(const HttpReply &reply)
{
    const QJsonObject body = objectOf(reply.body);
    for (const char *key : {"processMessage", "message"}) {
        const QString text = body.value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            return text;
    }
    switch (reply.status) {
    case 401:
        return QStringLiteral("Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.");
    case 500:
        return QStringLiteral("Erro no servidor. Tente novamente em alguns instantes.");
    case 503:
        return QStringLiteral("Serviço temporariamente indisponível. Tente novamente mais tarde.");
    default:
        return QStringLiteral("Erro ao realizar login. Por favor, tente novamente. (Código: %1)").arg(reply.status);
    }
}

} // namespace

AuthService::AuthService(HttpTransport &transport, const ApiConfig &config, KeyValueStore &localStorage, int timeoutMs)
    : m_transport(transport)
    , m_config(config)
    , m_storage(localStorage)
    , m_timeoutMs(timeoutMs)
{
}

QCoro::Task<SessionUser> AuthService::login(Credentials credentials)
{
    HttpRequest request = HttpRequest::make("POST", QUrl(m_config.getAuthUrl(ApiEndpoints::AUTH::LOGIN)), jsonHeaders());
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("username"), credentials.username},
                                             {QStringLiteral("password"), credentials.password},
                                             {QStringLiteral("codigoEmpresa"), credentials.codigoEmpresa}})
                       .toJson(QJsonDocument::Compact);

    const HttpReply reply = co_await m_transport.fetchWithTimeout(std::move(request), m_timeoutMs);
    // Only 401 maps to Unauthorized. Every other failing status, 403 and 404 included, is reported
    // as a server error that keeps the original status.
    if (!reply.ok())
        throw ApiError(reply.status == 401 ? ApiError::Kind::Unauthorized : ApiError::Kind::Server, loginFailure(reply),
                       reply.status);

    const std::optional<QJsonValue> body = JsonText::parse(reply.body);
    // A success without a profile cannot sign anybody in.
    if (!body || !body->isObject())
        throw ApiError::server(QStringLiteral("Resposta da API inválida."), reply.status);
    // Storing the profile before returning means getUser sees it as soon as login yields.
    const SessionUser user = SessionUser::fromJson(body->toObject());
    storeUser(user);
    co_return user;
}

QCoro::Task<> AuthService::logout()
{
    // Only ApiError is caught and logged. The reply's status is not checked, so the stored profile
    // below is removed whatever the server answers.
    try {
        co_await m_transport.fetchWithTimeout(
            HttpRequest::make("POST", QUrl(m_config.getAuthUrl(ApiEndpoints::AUTH::LOGOUT)), jsonHeaders()), m_timeoutMs);
    } catch (const ApiError &error) {
        qCWarning(lcSession) << "Erro ao fazer logout no servidor, mas continuando..." << error.message();
    }
    if (!m_storage.remove(storageKey))
        qCWarning(lcSession) << "Erro ao limpar dados de autenticação:" << storageKey;
}

QCoro::Task<bool> AuthService::validateToken()
{
    try {
        const HttpReply reply = co_await m_transport.fetchWithTimeout(
            HttpRequest::make("GET", QUrl(m_config.getAuthUrl(ApiEndpoints::AUTH::VALIDATE)), jsonHeaders()),
            m_timeoutMs);
        // A reply that is not ok gives false without a log line, while a thrown ApiError gives
        // false with a warning.
        co_return reply.ok();
    } catch (const ApiError &error) {
        qCWarning(lcSession) << "Erro ao validar token:" << error.message();
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> AuthService::refreshToken()
{
    HttpReply reply;
    try {
        reply = co_await m_transport.fetchWithTimeout(
            HttpRequest::make("POST", QUrl(m_config.getAuthUrl(ApiEndpoints::AUTH::REFRESH)), jsonHeaders()),
            m_timeoutMs);
    } catch (const ApiError &error) {
        qCWarning(lcSession) << "Erro ao renovar token:" << error.message();
        co_return std::nullopt;
    }
    // A failing status and an unreadable body both end in nullopt. The token is looked for under
    // accessToken first, then token, and an empty string under both also gives nullopt.
    const std::optional<QJsonValue> body = JsonText::parse(reply.body);
    if (!reply.ok() || !body) {
        qCWarning(lcSession) << "Erro ao renovar token:" << reply.status;
        co_return std::nullopt;
    }
    for (const char *key : {"accessToken", "token"}) {
        const QString token = body->toObject().value(QLatin1String(key)).toString();
        if (!token.isEmpty())
            co_return token;
    }
    co_return std::nullopt;
}

std::optional<SessionUser> AuthService::getUser() const
{
    // A missing key means no signed-in user. A stored value that is not a JSON object is logged
    // and treated the same way, so it never reaches SessionUser::fromJson.
    const std::optional<QString> stored = m_storage.value(storageKey);
    if (!stored)
        return std::nullopt;
    const std::optional<QJsonValue> json = JsonText::parse(stored->toUtf8());
    if (!json || !json->isObject()) {
        qCWarning(lcSession) << "Erro ao obter dados do usuário:" << "perfil ilegível";
        return std::nullopt;
    }
    return SessionUser::fromJson(json->toObject());
}

QCoro::Task<std::optional<QList<Modulo>>> AuthService::fetchUpdatedModules()
{
    const std::optional<SessionUser> user = getUser();
    if (!user)
        co_return std::nullopt;

    // Asks for one page of up to 500 permission rows for the stored user's id.
    const QString url = m_config.buildQueryUrl(
        m_config.getUrl(ApiEndpoints::PERMISSOES::BASE) + ApiEndpoints::PERMISSOES::LIST,
        {{QStringLiteral("IdUsuario"), user->idUsuario}, {QStringLiteral("itemsPerPage"), 500}});
    HttpReply reply;
    try {
        reply = co_await m_transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(url), jsonHeaders()), m_timeoutMs);
    } catch (const ApiError &error) {
        qCWarning(lcSession) << "Erro ao buscar módulos atualizados:" << error.message();
        co_return std::nullopt;
    }
    if (!reply.ok()) {
        qCWarning(lcSession) << "Erro ao buscar permissões atualizadas" << reply.status;
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> body = JsonText::parse(reply.body);
    if (!body) {
        qCWarning(lcSession) << "Erro ao buscar módulos atualizados:" << "resposta ilegível";
        co_return std::nullopt;
    }

    // Flat rows become modules in the order each module first occurs.
    QList<Modulo> modules;
    // A body without a data array yields an empty list, not nullopt, so a successful call can
    // leave the user with no modules.
    for (const QJsonValue &value : body->toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject row = value.toObject();
        const QString moduleName = row.value(QStringLiteral("desModulo")).toString();
        // Groups rows by desModulo in order of first appearance. For example, rows (Vendas, A),
        // (Estoque, B), (Vendas, C) give Vendas with A and C, then Estoque with B. Each module's
        // first field and each page's second field are set to 0.
        auto module = std::find_if(modules.begin(), modules.end(),
                                   [&](const Modulo &m) { return m.desModulo == moduleName; });
        if (module == modules.end()) {
            modules.append(Modulo{0, moduleName, {}});
            // Points back at the last element after appending, because append may reallocate and
            // invalidate the iterator.
            module = modules.end() - 1;
        }
        module->lstPaginas.append(Pagina{row.value(QStringLiteral("codPagina")).toInt(), 0,
                                         row.value(QStringLiteral("nome")).toString(),
                                         row.value(QStringLiteral("desPagina")).toString(),
                                         row.value(QStringLiteral("flgAcesso")).toString()});
    }
    co_return modules;
}

void AuthService::updateUserModules(const QList<Modulo> &modules)
{
    // With no stored profile the new modules are dropped; no profile is created here.
    std::optional<SessionUser> user = getUser();
    if (!user)
        return;
    user->lstModulos = modules;
    if (!m_storage.setValue(storageKey, QString::fromUtf8(JsonText::serialize(user->toJson()))))
        qCWarning(lcSession) << "Erro ao atualizar módulos do usuário:" << storageKey;
}

void AuthService::storeUser(const SessionUser &user)
{
    if (!m_storage.setValue(storageKey, QString::fromUtf8(JsonText::serialize(user.toJson()))))
        qCWarning(lcSession) << "Erro ao salvar dados de autenticação:" << storageKey;
}
