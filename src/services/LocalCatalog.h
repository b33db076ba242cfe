#pragma once

#include "services/Cliente.h"
#include "services/ItemFiltro.h"
#include "services/Produto.h"
#include "services/Tabelacao.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the counter keeps of the server's records to take orders while the
// server is away: the customers with their addresses and price tables, the
// products and the price tables with their prices. Answers as the server's
// reads do.
class LocalCatalog
{
public:
    virtual ~LocalCatalog() = default;

    // When the copy was last brought up to date; invalid when never.
    virtual QDateTime refreshedAt() const = 0;
    // Active customers whose name holds the text, or whose documents or
    // phones hold its digits, by name.
    virtual QList<ItemFiltro> searchClientes(const QString &text, int limit = 30) const = 0;
    virtual std::optional<Cliente> cliente(int codCliente) const = 0;
    virtual std::optional<Tabelacao> tabela(int codTabelacao) const = 0;
    virtual std::optional<Produto> produto(int codProduto) const = 0;
    virtual QList<Produto> searchProdutos(const QString &text) const = 0;
};
