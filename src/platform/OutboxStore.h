#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One write the user meant to make, kept from before it is sent until the
// server has given a definitive answer to it, and while it is refused until
// the user corrects or discards it.
struct OutboxEntry
{
    enum class State { Waiting, Refused, Done };

    qint64 id = 0;       // the order in which the writes were made
    QByteArray key;      // made when the user confirmed the write; sent as its Idempotency-Key
    QString kind;        // what it makes: "pedido", "pagamento", "saldo", "cliente"
    QByteArray method;   // POST
    QString path;        // the server's path, without its address
    QByteArray body;     // JSON text, sent as kept each time
    QString summary;     // what it is and for whom, in the user's words
    QDateTime createdAt; // UTC
    // The write whose record this one needs (an order for a customer made
    // offline, a payment for an order made offline): it goes only after that
    // one is done, with fill (a member of the body) set to that record's id.
    QByteArray after = {};
    QString fill = {};
    int provisional = 0; // the number an order is known by until the server gives its own
    State state = State::Waiting;
    QString reason = {};      // the server's refusal
    QByteArray answer = {};   // the server's answer, once done
    QDateTime settledAt = {}; // UTC, once done or refused
    // What the user typed, to put it back on screen for a correction.
    QByteArray draft = {};
};

// The writes waiting for a definitive answer, in a SQLite file of their own
// (one per company and user) so that they survive leaving a screen, signing
// out, a restart and a killed process. Each change is on disk before the call
// returns; the file is never left half-written (SQLite's journal). A done
// write stays a day, so that what waits on it can still read its record.
class OutboxStore
{
public:
    // Opens or creates the file; ":memory:" keeps the writes only while the
    // store lives. isOpen() tells whether it could.
    explicit OutboxStore(const QString &file);
    ~OutboxStore();
    OutboxStore(const OutboxStore &) = delete;
    OutboxStore &operator=(const OutboxStore &) = delete;

    bool isOpen() const { return m_open; }
    const QString &file() const { return m_file; }

    // Keeps the entry and gives it its id (and a provisional number when it
    // asks for one: the next of this file, never given twice); false when it
    // could not be written (a key kept already, a full disk).
    bool add(OutboxEntry &entry, bool numbered = false);
    std::optional<OutboxEntry> find(const QByteArray &key) const;
    // Every entry, in the order made.
    QList<OutboxEntry> entries() const;
    bool remove(const QByteArray &key);
    bool markDone(const QByteArray &key, const QByteArray &answer, const QDateTime &at);
    bool markRefused(const QByteArray &key, const QString &reason, const QDateTime &at);
    // A corrected write takes the refused one's place: what waited on the
    // refused one waits on the correction, which keeps its provisional number.
    bool replace(const QByteArray &refused, OutboxEntry &correction);
    // Forgets done writes settled before the moment that nothing waits on.
    void forgetDone(const QDateTime &before);

private:
    bool migrate();
    bool insert(OutboxEntry &entry, bool numbered);

    QString m_file;
    QString m_connection;
    bool m_open = false;
};
