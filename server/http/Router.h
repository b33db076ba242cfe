#pragma once

#include "auth/AccessPolicy.h"
#include "auth/Caller.h"
#include "http/RouteTable.h"

#include <functional>
#include <string>

class Database;
class SessionManager;

// Registers the routes of the resources. Every protected route first finds
// the caller's session (401 without one) and the page rights the route asks
// for (403), both in one statement, then runs the handler; refusals thrown by
// handlers and storage failures become error envelopes.
class Router
{
public:
    inline static const QString kAccessCookie = QStringLiteral("sw_access");
    inline static const QString kRefreshCookie = QStringLiteral("sw_refresh");

    using Handler = std::function<void(const HttpRequest &, HttpResponse &, const Caller &)>;
    using PublicHandler = std::function<void(const HttpRequest &, HttpResponse &)>;
    // Answers the path of a file to send; see RouteTable::FileHandler.
    using FileHandler = std::function<std::string(const HttpRequest &, HttpResponse &)>;

    // How a GET handler reads. Most read several statements that must agree
    // (a record and its lines), in one snapshot; a handler that reads in one
    // statement (a list page with its count) needs none, as a statement sees
    // one state by itself, and spares the round trips to the database that
    // begin and end the snapshot.
    enum class Reads { Snapshot, OneStatement };

    Router(RouteTable &routes, Database &database, SessionManager &sessions);

    void get(const std::string &pattern, Access access, Handler handler, Reads reads = Reads::Snapshot);
    void post(const std::string &pattern, Access access, Handler handler);
    void put(const std::string &pattern, Access access, Handler handler);
    void patch(const std::string &pattern, Access access, Handler handler);
    void del(const std::string &pattern, Access access, Handler handler);

    void publicGet(const std::string &pattern, PublicHandler handler);
    void publicPost(const std::string &pattern, PublicHandler handler);
    // A file served from the disk as it is, in one range at most.
    void publicFile(const std::string &pattern, FileHandler handler);
    // A public POST whose handler hands its work on to other threads and
    // answers from there; see RouteTable::LaterHandler.
    void publicPostLater(const std::string &pattern, RouteTable::LaterHandler handler);

    // Runs a handler, turning what it throws into an error answer.
    static void guarded(const HttpRequest &req, HttpResponse &res, const PublicHandler &handler);

    // The numeric key captured by a route pattern; 404 when it does not fit.
    static qint64 idParam(const HttpRequest &req, int index = 1);

private:
    enum class Work { Write, Snapshot, OneStatement };
    PublicHandler protect(Access access, Handler handler, Work work);

    RouteTable &m_routes;
    Database &m_database;
    SessionManager &m_sessions;
};
