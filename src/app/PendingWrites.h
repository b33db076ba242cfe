#pragma once

#include "platform/OutboxStore.h"

#include <QAbstractListModel>

class Outbox;

// The writes kept on this computer for the server, one row each in the order
// made: what it is, since when, and where it stands, with what the user may
// do about it. Rows follow the outbox in place as its writes move.
class PendingWrites final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Status { Waiting, Sending, Blocked, Done, Refused };
    Q_ENUM(Status)

    enum Role {
        // Qt::DisplayRole: what the write is ("Pedido provisório P-3" for an
        // order known by its provisional number, else its summary).
        SummaryRole = Qt::UserRole + 1, // what it is and for whom, as kept
        SinceRole,                      // when it was made, local "dd/MM HH:mm"
        StateRole,                      // where it stands, in the user's words
        StatusRole,                     // Status
        KeyRole,
        KindRole,
        CanDiscardRole,
        CanCorrectRole,
    };

    explicit PendingWrites(Outbox &outbox, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "1 envio pendente", "3 envios pendentes".
    static QString countText(int pending);

private:
    struct Row
    {
        QByteArray key;
        QString kind;
        QString what;
        QString summary;
        QString since;
        QString state;
        Status status = Status::Waiting;

        bool operator==(const Row &) const = default;
    };

    void refresh();
    QList<Row> rowsNow() const;
    Row rowFor(const OutboxEntry &entry, const QList<OutboxEntry> &all) const;

    Outbox &m_outbox;
    QList<Row> m_rows;
};
