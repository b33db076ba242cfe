/*
 * Wraps handlers before registering them in the RouteTable. guarded turns an HttpError into an
 * error envelope, with Retry-After when the error asks for it. It reruns the handler on a
 * retryable SqlFailure for up to twelve attempts, and answers 500 for any other storage failure.
 * protect adds a database lease chosen by the kind of work, session admission from the access
 * cookie and a page-rights check, then passes the caller to the handler. Public routes get guarded
 * alone, and any other exception reaches RouteTable's guard, which answers 500.
 */
#include "http/Router.h"

#include "auth/SessionManager.h"
#include "http/ApiReply.h"
#include "http/Cookies.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/RouteTable.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QRandomGenerator>
#include <thread>

Router::Router(RouteTable &routes, Database &database, SessionManager &sessions)
    : m_routes(routes)
    , m_database(database)
    , m_sessions(sessions)
{
}

void Router::guarded(const HttpRequest &req, HttpResponse &res, const PublicHandler &handler)
{
    // Another server instance over the same database may have changed what
    // a transaction read; the database then gives it up, and the whole
    // request runs again from the start on what is there now.
    constexpr int kAttempts = 12;
    // A copy of the untouched response; each retry restores it so nothing written by the failed
    // attempt is sent.
    const HttpResponse fresh = res;
    for (int attempt = 1;; ++attempt) {
        try {
            handler(req, res);
            return;
        } catch (const HttpError &error) {
            ApiReply::error(res, error.status(), error.message());
            if (error.retryAfterSeconds() > 0)
                res.setHeader("Retry-After", std::to_string(error.retryAfterSeconds()));
            return;
        } catch (const SqlFailure &failure) {
            // A failure on the twelfth attempt, or one that cannot be retried, is logged and
            // answered with 500.
            if (failure.retryable() && attempt < kAttempts) {
                res = fresh;
                // A short random pause, longer each time, so that the
                // requests that met do not meet again.
                const int ceiling = 2 << std::min(attempt, 6);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(1 + QRandomGenerator::global()->bounded(ceiling)));
                continue;
            }
            qWarning("storage failure on %s %s: %s", req.method.c_str(), req.path.c_str(), failure.what());
            ApiReply::error(res, 500,
                            QStringLiteral("Erro interno do servidor. Tente novamente em alguns instantes."));
            return;
        }
    }
}

qint64 Router::idParam(const HttpRequest &req, int index)
{
    bool ok = false;
    // A capture such as "abc", "0", "-3" or a number beyond qint64 yields 404, not 400.
    const qint64 id = QString::fromStdString(req.capture(index)).toLongLong(&ok);
    if (!ok || id <= 0)
        throw HttpError::notFound(QStringLiteral("Registro não encontrado."));
    return id;
}

Router::PublicHandler Router::protect(Access access, Handler handler, Work work)
{
    return [this, access = std::move(access), handler = std::move(handler), work](const HttpRequest &req,
                                                                                  HttpResponse &res) {
        // The lease is taken inside guarded, so each retry takes a fresh one. It is held until the
        // handler returns.
        guarded(req, res, [&](const HttpRequest &, HttpResponse &) {
            // One lease for the session check, the rights and the handler:
            // the leases they take inside are then free, and the request
            // waits for the database once instead of three times. A GET
            // only reads, and reads run side by side.
            auto lease = work == Work::Write      ? m_database.lease()
                         : work == Work::Snapshot ? m_database.readLease()
                                                  : m_database.statementLease();
            const std::optional<SessionManager::Admission> admission =
                m_sessions.admit(Cookies::value(req, kAccessCookie), access.pages);
            if (!admission)
                throw HttpError(401, QStringLiteral("Sessão expirada ou inválida. Faça login novamente."));
            // With an empty pages list any admitted session suffices; rights are checked only when
            // the route names pages.
            if (!access.pages.isEmpty() && !AccessPolicy::grants(admission->pageFlags, access.level))
                throw HttpError::forbidden();
            handler(req, res, admission->caller);
        });
    };
}

void Router::get(const std::string &pattern, Access access, Handler handler, Reads reads)
{
    m_routes.add("GET", pattern,
                 protect(std::move(access), std::move(handler),
                         reads == Reads::OneStatement ? Work::OneStatement : Work::Snapshot));
}

void Router::post(const std::string &pattern, Access access, Handler handler)
{
    m_routes.add("POST", pattern, protect(std::move(access), std::move(handler), Work::Write));
}

void Router::put(const std::string &pattern, Access access, Handler handler)
{
    m_routes.add("PUT", pattern, protect(std::move(access), std::move(handler), Work::Write));
}

void Router::patch(const std::string &pattern, Access access, Handler handler)
{
    m_routes.add("PATCH", pattern, protect(std::move(access), std::move(handler), Work::Write));
}

void Router::del(const std::string &pattern, Access access, Handler handler)
{
    m_routes.add("DELETE", pattern, protect(std::move(access), std::move(handler), Work::Write));
}

void Router::publicGet(const std::string &pattern, PublicHandler handler)
{
    // Public routes run guarded, with no session check and no lease taken here.
    m_routes.add("GET", pattern, [handler = std::move(handler)](const HttpRequest &req, HttpResponse &res) {
        guarded(req, res, handler);
    });
}

void Router::publicPost(const std::string &pattern, PublicHandler handler)
{
    m_routes.add("POST", pattern, [handler = std::move(handler)](const HttpRequest &req, HttpResponse &res) {
        guarded(req, res, handler);
    });
}

void Router::publicFile(const std::string &pattern, FileHandler handler)
{
    m_routes.addFile(pattern, [handler = std::move(handler)](const HttpRequest &req, HttpResponse &res) {
        std::string path;
        // When the handler throws, path stays empty and the response carries the error instead of
        // a file.
        guarded(req, res, [&](const HttpRequest &, HttpResponse &) { path = handler(req, res); });
        return path;
    });
}

void Router::publicPostLater(const std::string &pattern, RouteTable::LaterHandler handler)
{
    // Not wrapped by guarded, so the handler must turn its own failures into answers.
    m_routes.addLater("POST", pattern, std::move(handler));
}
