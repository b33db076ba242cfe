#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One write the user meant to make, kept from before it is sent until the
// server has given a definitive answer to it.
struct OutboxEntry
{
    qint64 id = 0;       // the order in which the writes were made
    QByteArray key;      // made when the user confirmed the write; sent as its Idempotency-Key
    QString kind;        // what it makes: "pedido", "pagamento", "saldo", "cliente"
    QByteArray method;   // POST
    QString path;        // the server's path, without its address
    QByteArray body;     // JSON text, sent as kept each time
    QString summary;     // what it is and for whom, in the user's words
    QDateTime createdAt; // UTC
};

// The writes waiting for a definitive answer, in a SQLite file of their own
// (one per company and user) so that they survive leaving a screen, signing
// out, a restart and a killed process. Each change is on disk before the call
// returns; the file is never left half-written (SQLite's journal).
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

    // Keeps the entry and gives it its id; false when it could not be written
    // (a key kept already, a full disk).
    bool add(OutboxEntry &entry);
    std::optional<OutboxEntry> find(const QByteArray &key) const;
    // Every entry, in the order made.
    QList<OutboxEntry> entries() const;
    bool remove(const QByteArray &key);

private:
    QString m_file;
    QString m_connection;
    bool m_open = false;
};
