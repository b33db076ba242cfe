#pragma once

#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class Clock;
class WriteBatch;

// The record of every change of an order by change type (status, payment
// situation, delivery form, total): who, when, from what to what and why.
// The order details' timeline and histories answer from it.
class ChangeLog
{
public:
    ChangeLog(QSqlDatabase &db, const Clock &clock);

    void record(qint64 idPedido, const QString &type, const QString &oldValue, const QString &newValue,
                const QString &note, const QString &user);
    // The opening values of a new order, one change per type, in one
    // statement; with a batch, it joins it instead of running now.
    struct Opening
    {
        QString type;
        QString value;
    };
    void recordOpening(qint64 idPedido, const QList<Opening> &values, const QString &note, const QString &user,
                       WriteBatch *batch = nullptr);

    // One line per change type the order has had, the latest change first.
    QJsonArray timeline(qint64 idPedido);
    // The changes of one type (all types when empty), newest first.
    QJsonArray history(qint64 idPedido, qint64 rol, const QString &type);

private:
    QSqlDatabase &m_db;
    const Clock &m_clock;
};
