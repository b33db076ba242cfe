/*
 * Serves customers from a hash by code, reading through the service on a miss or an expired entry
 * and stamping each fresh entry with the clock.
 */
#include "services/ClienteCache.h"

#include "services/ClienteService.h"

ClienteCache::ClienteCache(ClienteService &clientes, Clock clock)
    : m_clientes(clientes)
    , m_clock(std::move(clock))
{
}

QCoro::Task<Cliente> ClienteCache::get(int codCliente)
{
    const auto found = m_entries.constFind(codCliente);
    if (found != m_entries.constEnd()) {
        // An entry 599 seconds old is reused; at 600 seconds it is read again.
        if (found->written.secsTo(m_clock()) < kLifetimeSecs)
            co_return found->cliente;
        m_entries.remove(codCliente);
    }
    Cliente cliente = co_await m_clientes.getClienteById(codCliente);
    m_entries.insert(codCliente, {cliente, m_clock()});
    co_return cliente;
}
