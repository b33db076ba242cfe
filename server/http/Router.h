#pragma once

#include "auth/AccessPolicy.h"
#include "auth/Caller.h"
#include "http/RouteTable.h"

#include <functional>
#include <string>

class Database;
class SessionManager;

// Registers the routes of the resources. Every protected route first finds
// the caller's session (401 without one) and checks the page rights the
// route asks for (403), then runs the handler; refusals thrown by handlers
// and storage failures become error envelopes.
class Router
{
public:
    inline static const QString kAccessCookie = QStringLiteral("sw_access");
    inline static const QString kRefreshCookie = QStringLiteral("sw_refresh");

    using Handler = std::function<void(const httplib::Request &, httplib::Response &, const Caller &)>;
    using PublicHandler = std::function<void(const httplib::Request &, httplib::Response &)>;
    // Answers the path of a file to send; see RouteTable::FileHandler.
    using FileHandler = std::function<std::string(const httplib::Request &, httplib::Response &)>;

    Router(RouteTable &routes, Database &database, SessionManager &sessions, AccessPolicy &policy);

    void get(const std::string &pattern, Access access, Handler handler);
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
    static void guarded(const httplib::Request &req, httplib::Response &res, const PublicHandler &handler);

    // The numeric key captured by a route pattern; 404 when it does not fit.
    static qint64 idParam(const httplib::Request &req, int index = 1);

private:
    PublicHandler protect(Access access, Handler handler, bool reading);

    RouteTable &m_routes;
    Database &m_database;
    SessionManager &m_sessions;
    AccessPolicy &m_policy;
};
