/*
 * Builds order request bodies from a list of pieces and wraps the create and read calls on
 * /api/Pedidos/v1. body gives each piece an item number counted from 1, quantity 1 and fixed
 * brand, colour and pricing type, and sums the prices into valorTotal. create posts that body and
 * answers the ROL from the created order; read fetches one order by its ROL.
 */
#include "OrderFixtures.h"

#include "ApiClient.h"

#include <QTest>

namespace OrderFixtures {

QJsonObject body(const QList<Piece> &pieces, qint64 codCliente)
{
    QJsonArray produtos;
    double total = 0;
    int item = 0;
    for (const Piece &piece : pieces) {
        // rol is 0 for a new order; item numbers follow the list order, 1, 2, 3 and so on.
        produtos.append(QJsonObject{{"rol", 0},
                                    {"item", ++item},
                                    {"codProduto", piece.codProduto},
                                    {"marca", "Marca"},
                                    {"cor", "AZUL_MARINHO"},
                                    {"descricaoCor", ""},
                                    {"urlFoto", ""},
                                    {"flgTipoServico", piece.servico},
                                    {"preco", piece.preco},
                                    {"quantidade", 1},
                                    {"tipoPrecificacao", "T"}});
        // Every piece has quantity 1, so the total is the sum of prices, e.g. pieces at 10.0 and
        // 15.5 give 25.5.
        total += piece.preco;
    }
    // Emission and due dates are fixed text, not taken from any clock.
    return QJsonObject{{"codCliente", codCliente},
                       {"codTabelacao", 1},
                       {"flgSituacaoPedido", "E"},
                       {"valorTotal", total},
                       {"dtaEmissao", "2023-11-14T12:00:00.000Z"},
                       {"dtaPrazo", "2023-11-17T03:00:00.000Z"},
                       {"flgFormaEntrega", "R"},
                       {"flgSituacaoPagamento", "P"},
                       {"isActive", "Y"},
                       {"produtos", produtos}};
}

qint64 create(ApiClient &client, const QList<Piece> &pieces, qint64 codCliente)
{
    const ApiResult result = client.post(QStringLiteral("/api/Pedidos/v1"), body(pieces, codCliente));
    // Any answer other than 201 ends the whole test process through qFatal, not just the current
    // test function.
    if (result.status != 201)
        qFatal("order not created: %d %s", result.status, result.body.constData());
    return result.data().toObject().value(QStringLiteral("rol")).toInteger();
}

QJsonObject read(ApiClient &client, qint64 rol)
{
    // first() takes the first element of the data array; when there is none the result is an empty
    // object.
    return client.get(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).first();
}

} // namespace OrderFixtures
