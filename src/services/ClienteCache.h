#pragma once

#include "services/Cliente.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <functional>

class ClienteService;

// Customers read by code for the order entry, kept while the program runs
// and reused for ten minutes; a customer saved in the editor is dropped so
// the next read brings its new addresses and tables.
class ClienteCache
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 kLifetimeSecs = 600;

    explicit ClienteCache(ClienteService &clientes, Clock clock = &QDateTime::currentDateTimeUtc);

    QCoro::Task<Cliente> get(int codCliente);
    void drop(int codCliente) { m_entries.remove(codCliente); }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        Cliente cliente;
        QDateTime written;
    };

    ClienteService &m_clientes;
    Clock m_clock;
    QHash<int, Entry> m_entries;
};
