#pragma once

#include <QByteArray>
#include <QHash>

class ApiError;

// Names each write the user means to make once, however often it is sent. A
// send that got no answer (a time-out, a lost connection) may still have been
// done by the server; sent again, it carries the same key, and the server,
// which keeps the keys of the creates it did, answers it instead of doing it
// a second time. Any answer, taken or refused, ends the write: the next send
// is a new one.
class WriteKeys
{
public:
    // The key of this write: the one of its earlier unanswered send, else a new one.
    QByteArray keyFor(const QByteArray &write);
    // After a send: the write is forgotten unless no answer came.
    void settle(const QByteArray &write, const ApiError *failure = nullptr);

    // Whether the failure leaves it unknown if the server did the write.
    static bool leftUnknown(const ApiError &failure);

private:
    QHash<QByteArray, QByteArray> m_keys;
};
