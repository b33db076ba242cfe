#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <string>

class Clock;
struct Caller;

struct HttpRequest;
struct HttpResponse;

// A create that the client may send twice for one intent: its answer can be
// lost (a time-out, a dropped connection) after the work was done, and the
// clerk then sends it again. The client names the intent with an
// "Idempotency-Key" header, and the key, within the company, stands for one
// request: the same route and body (compared by a SHA-256 fingerprint of the
// route and the body in canonical JSON) from the same user.
//
// The first request claims the key in a short transaction of its own before
// its work, so that a second one arriving meanwhile is told to come back
// (409) instead of doing the work alongside; the first keeps its answer with
// the key in its work's transaction, and later ones get that answer back
// (marked "Idempotent-Replayed: true"). A request with a key already used for
// something else is refused (422). Work that is refused or fails gives its
// key back, so a corrected request may use it. Keys are kept 30 days; a claim
// whose request never finished (the server stopped mid-way) may be taken over
// after two minutes. Without the header a create behaves as it always did.
class WriteReplay
{
public:
    static constexpr qint64 kKeptSeconds = 30 * 24 * 60 * 60;
    static constexpr qint64 kAbandonedSeconds = 120;

    // What a request sent with a key is known by.
    struct Send
    {
        QString key;
        QString route;       // method and path
        QString fingerprint; // SHA-256 of the route and the canonical body, in hex
        qint64 userId = 0;
    };
    // The first answer given to a key.
    struct Answer
    {
        int status = 0;
        std::string body;
    };

    // The send a request makes; none without the header. An unusable key is
    // refused (400).
    static std::optional<Send> sendOf(const HttpRequest &req, const Caller &caller);

    WriteReplay(QSqlDatabase &db, const Clock &clock, qint64 companyId, std::optional<Send> send);
    WriteReplay(QSqlDatabase &db, const Clock &clock, const Caller &caller, const HttpRequest &req);
    // Gives the key back unless the work committed its answer.
    ~WriteReplay();
    WriteReplay(const WriteReplay &) = delete;
    WriteReplay &operator=(const WriteReplay &) = delete;

    // Before the work, outside its transaction: claims the key for this
    // request (nothing: do the work), or gives the first answer when that
    // work was done. Throws 422 for a key used for another request and 409
    // while the request that claimed it is still running.
    std::optional<Answer> claim();
    // claim() written into the reply: true when the reply is the first answer.
    bool answered(HttpResponse &res);

    // Keeps the answer with the key; call inside the work's transaction,
    // right before its commit.
    void remember(const HttpResponse &res);
    void remember(const Answer &answer);

private:
    void giveBack();

    QSqlDatabase &m_db;
    const Clock &m_clock;
    qint64 m_companyId;
    std::optional<Send> m_send;
    QString m_owner; // set while this request holds the key's claim
    bool m_remembered = false;
    int m_exceptionsAtStart;
};
