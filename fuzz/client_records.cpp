// The client's readers of server answers: the body of a reply, the answer
// envelope with its pagination, and every record decoder, each fed the way
// the services feed it (one record, or each row of a page). The first byte
// picks the decoder; the rest is the server's text.
#include "FuzzEntry.h"

#include "api/AnswerBody.h"
#include "api/ApiResponse.h"
#include "api/JsonText.h"
#include "api/PagedResult.h"
#include "services/Cliente.h"
#include "services/ClienteChanges.h"
#include "services/DashboardResumo.h"
#include "services/EmpresaConfig.h"
#include "services/PagamentoRecords.h"
#include "services/Pedido.h"
#include "services/PedidoDraft.h"
#include "services/PermissaoPagina.h"
#include "services/Produto.h"
#include "services/Tabelacao.h"
#include "services/Usuario.h"

#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <functional>

namespace {

// What a screen does with amounts it shows: format them.
void show(Money money)
{
    (void)money.toString();
    (void)money.toInputText();
}

const std::array<std::function<void(const QJsonObject &)>, 15> kDecoders = {
    [](const QJsonObject &json) {
        const Cliente cliente = Cliente::fromJson(json);
        (void)clienteTypeLabel(cliente.flgTipoCliente);
        show(cliente.creditos);
        (void)Cliente::fromJson(cliente.toJson());
    },
    [](const QJsonObject &json) { (void)Endereco::fromJson(json); },
    [](const QJsonObject &json) { (void)ClienteTabelacao::fromJson(json); },
    [](const QJsonObject &json) {
        const Pedido pedido = Pedido::fromJson(json);
        show(pedido.valorTotal);
        show(pedido.somaItens());
        show(pedidoTotal(json));
        (void)serverDateTime(pedido.dtaEmissao);
        for (const PedidoProduto &linha : pedido.lstProdutos)
            show(linha.precoKg.value_or(linha.preco));
    },
    [](const QJsonObject &json) { (void)PedidoDraft::fromJson(PedidoDraft::fromJson(json).toJson()); },
    [](const QJsonObject &json) { show(PagamentoStatus::fromJson(json).valorPago); },
    [](const QJsonObject &json) { show(ResumoPagamentoPedido::fromJson(json).valorPendente); },
    [](const QJsonObject &json) {
        const TransacaoPagamento transacao = TransacaoPagamento::fromJson(json);
        show(transacao.valorPago);
        (void)transacao.formaText();
    },
    [](const QJsonObject &json) { show(Produto::fromJson(json).precoPadrao.value_or(Money())); },
    [](const QJsonObject &json) {
        const Tabelacao tabela = Tabelacao::fromJson(json);
        show(tabela.precoTotalKg.value_or(Money()));
        for (const TabelacaoProduto &linha : tabela.lstProdutos) {
            show(tabela.resolvePreco(linha.codProduto, linha.precoPadrao));
            (void)linha.toWriteJson(tabela.codTabelacao);
        }
    },
    [](const QJsonObject &json) { (void)Usuario::fromJson(json); },
    [](const QJsonObject &json) { (void)PermissaoPagina::fromJson(json); },
    [](const QJsonObject &json) { (void)EmpresaConfig::fromJson(json); },
    [](const QJsonObject &json) { show(DashboardResumo::fromJson(json).faturamentoMensal); },
    [](const QJsonObject &json) {
        if (const std::optional<ClienteChanges> page = ClienteChanges::fromJson(json)) {
            for (const QJsonObject &cliente : page->clientes)
                (void)Cliente::fromJson(cliente);
        }
    },
};

} // namespace

void fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    const QByteArray body = Fuzz::rest(data, size);
    // The reply as HttpClient reads it, with a status from the first byte.
    const int status = data[0] < 0x80 ? 200 : 400 + data[0] % 110;
    const HttpReply reply{status, "Reason", body};
    const QJsonValue answer = reply.ok() ? AnswerBody::value(reply) : QJsonValue(AnswerBody::errorMessage(reply));

    const ApiResponse envelope = ApiResponse::fromJson(answer);
    const PagedResult<QJsonObject> page = PagedResults::fromAnswer(answer);
    (void)PagedResults::fromJson(PagedResults::toJson(page));

    const auto &decode = kDecoders[data[0] % kDecoders.size()];
    // A record comes bare or as an envelope's data; a list as a page's rows.
    decode(answer.toObject());
    decode(envelope.data.toObject());
    for (const QJsonObject &row : page.items)
        decode(row);
}
