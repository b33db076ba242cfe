#pragma once

#include "ApiFixture.h"
#include "api/Outbox.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"

#include <QDateTime>

// New orders on the reference server for a test: an active customer and
// product of the demo company, one piece per price given.
class OrderSeed
{
public:
    explicit OrderSeed(ApiFixture &api)
        : m_api(api)
    {
        ClienteService clientes(api.http, api.config, api.cache, api.outbox);
        ProdutoService produtos(api.http, api.config, api.cache);
        ListQuery first;
        first.pageNum = 1;
        first.itemsPerPage = 1;
        first.filters = {{QStringLiteral("isActive"), QStringLiteral("Y")}};
        const auto cliente = TaskOutcomes::await(clientes.getAllClientes(first));
        const auto produto = TaskOutcomes::await(produtos.getAllProdutos(first));
        if (cliente.value && !cliente.value->items.isEmpty())
            codCliente = cliente.value->items.first().codCliente;
        if (produto.value && !produto.value->items.isEmpty())
            codProduto = produto.value->items.first().codProduto;
    }

    // The new order's ROL, 0 when it could not be made. Each piece has the
    // service type of its place in servicos, LS beyond it.
    int create(const QList<Money> &prices, const QStringList &servicos = {})
    {
        PedidoService pedidos(m_api.http, m_api.config, m_api.cache, m_api.outbox);
        const auto created =
            TaskOutcomes::await(pedidos.createPedido(order(prices, servicos), Outbox::newKey(), QString()));
        return created.value ? created.value->rol : 0;
    }

    // The order create() sends.
    NovoPedido order(const QList<Money> &prices, const QStringList &servicos = {}) const
    {
        NovoPedido body;
        body.codCliente = codCliente;
        body.dtaEmissao = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < prices.size(); ++i) {
            const Money price = prices.at(i);
            PedidoProduto line;
            line.item = static_cast<int>(body.produtos.size()) + 1;
            line.codProduto = codProduto;
            line.preco = price;
            line.flgTipoServico = servicos.value(i, QStringLiteral("LS"));
            line.cor = QStringLiteral("AZUL_MARINHO");
            line.marca = QStringLiteral("Hering");
            body.produtos.append(line);
            body.valorTotal += price;
        }
        return body;
    }

    int codCliente = 0;
    int codProduto = 0;

private:
    ApiFixture &m_api;
};
