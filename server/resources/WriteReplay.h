#pragma once

#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class Clock;

namespace httplib {
struct Request;
}

// A create that the client may send twice for one intent: its answer can be
// lost (a time-out, a dropped connection) after the work was done, and the
// clerk then sends it again. The client names the intent with an
// "Idempotency-Key" header; the first request with that key does the work and
// its answer is kept with the key in the same transaction, so a later one
// gets that answer back instead of a second order or payment. Without the
// header a create behaves as it always did. Keys are kept for a day.
class WriteReplay
{
public:
    // Reads the key from the request; an unusable key is refused (400).
    WriteReplay(QSqlDatabase &db, qint64 companyId, const Clock &clock, QString route,
                const httplib::Request &req);

    // The data answered to the first request with this key, if there was one.
    std::optional<QJsonValue> earlier() const;
    // Keeps the answer with the key; call inside the work's transaction. A
    // request with the same key that got there first makes this one a 409,
    // and the transaction rolls back with nothing done.
    void remember(const QJsonValue &data);

private:
    QSqlDatabase &m_db;
    qint64 m_companyId;
    const Clock &m_clock;
    QString m_route;
    QString m_key; // empty: the request asked for nothing
};
