/*
 * Converts payment records to and from the server's JSON. Reading goes through optionalText, which
 * accepts a string or a number and gives nothing for any other type. Absent or mistyped fields
 * therefore become empty or unset instead of failing. Writing builds the charge body and extends
 * it for manual registrations. The timedOut and approved factories build status records on the
 * client, stamped by utcStamp with the moment passed in.
 */
#include "services/PagamentoRecords.h"

#include "services/FormaPagamento.h"
#include "services/StatusPagamento.h"

#include <QJsonDocument>

namespace {

std::optional<QString> optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return std::nullopt;
}

QString text(const QJsonObject &json, const char *key)
{
    return optionalText(json, key).value_or(QString());
}

} // namespace

QString utcStamp(const QDateTime &moment)
{
    // toUTC comes first, so the formatted fields are the UTC time and not the local time.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QJsonObject PagamentoRequest::toChargeJson() const
{
    return {{QStringLiteral("pedidoRol"), pedidoRol},
            {QStringLiteral("valor"), valor.toJson()},
            {QStringLiteral("formaPagamento"), formaPagamento},
            {QStringLiteral("parcelas"), parcelas}};
}

QJsonObject PagamentoRequest::toRegistrationJson() const
{
    // Starts from the charge body so both share pedidoRol, valor, formaPagamento and parcelas; the
    // brand is added whenever it is set, the note only when it is set and non-empty.
    QJsonObject body = toChargeJson();
    if (bandeira)
        body.insert(QStringLiteral("bandeira"), *bandeira);
    if (observacao && !observacao->isEmpty())
        body.insert(QStringLiteral("observacao"), *observacao);
    return body;
}

PagamentoStatus PagamentoStatus::fromJson(const QJsonObject &json)
{
    PagamentoStatus status;
    status.transacaoId = text(json, "transacaoId");
    status.status = text(json, "status");
    status.valorPago = Money::fromJson(json.value(QStringLiteral("valorPago")));
    status.formaPagamento = text(json, "formaPagamento");
    status.bandeira = optionalText(json, "bandeira");
    status.nsuTransacao = optionalText(json, "nsuTransacao");
    status.codigoAutorizacao = optionalText(json, "codigoAutorizacao");
    status.dtaTransacao = text(json, "dtaTransacao");
    status.dtaConfirmacao = optionalText(json, "dtaConfirmacao");
    status.mensagem = optionalText(json, "mensagem");
    status.qrCode = optionalText(json, "qrCode");
    status.qrCodeTexto = optionalText(json, "qrCodeTexto");
    return status;
}

PagamentoStatus PagamentoStatus::timedOut(const QString &transacaoId, const QDateTime &now)
{
    PagamentoStatus status;
    status.transacaoId = transacaoId;
    status.status = StatusPagamento::Timeout;
    // A timed-out record always names Dinheiro as its method, has no amount paid and has no
    // confirmation time.
    status.formaPagamento = FormasPagamento::code(FormaPagamento::Dinheiro);
    status.dtaTransacao = utcStamp(now);
    status.mensagem = QStringLiteral("Tempo limite excedido aguardando pagamento");
    return status;
}

PagamentoStatus PagamentoStatus::approved(const QString &transacaoId, Money valorPago,
                                          const QString &formaPagamento, std::optional<QString> bandeira,
                                          const QDateTime &now)
{
    PagamentoStatus status;
    status.transacaoId = transacaoId;
    status.status = StatusPagamento::Aprovado;
    status.valorPago = valorPago;
    status.formaPagamento = formaPagamento;
    status.bandeira = std::move(bandeira);
    status.dtaTransacao = utcStamp(now);
    // The confirmation time is set equal to the transaction time.
    status.dtaConfirmacao = status.dtaTransacao;
    return status;
}

ResumoPagamentoPedido ResumoPagamentoPedido::fromJson(const QJsonObject &json)
{
    return {Money::fromJson(json.value(QStringLiteral("valorTotal"))),
            Money::fromJson(json.value(QStringLiteral("valorPago"))),
            Money::fromJson(json.value(QStringLiteral("valorPendente")))};
}

TransacaoPagamento TransacaoPagamento::fromJson(const QJsonObject &json)
{
    TransacaoPagamento row;
    row.id = text(json, "id");
    // A rol of 0 or a non-number is read as no order, which makes the row a top-up.
    if (const QJsonValue rol = json.value(QStringLiteral("rol")); rol.isDouble() && rol.toInt() != 0)
        row.rol = rol.toInt();
    row.valorPago = Money::fromJson(json.value(QStringLiteral("valorPago")));
    row.formaPagamento = text(json, "formaPagamento");
    row.desFormaPagamento = text(json, "desFormaPagamento");
    row.bandeira = text(json, "bandeira");
    if (const QJsonValue parcelas = json.value(QStringLiteral("parcelas")); parcelas.isDouble())
        row.parcelas = parcelas.toInt();
    row.status = text(json, "status");
    row.desStatus = text(json, "desStatus");
    row.dtaTransacao = text(json, "dtaTransacao");
    row.dtaConfirmacao = text(json, "dtaConfirmacao");
    row.nsuTransacao = text(json, "nsuTransacao");
    row.codigoAutorizacao = text(json, "codigoAutorizacao");
    row.idTransacaoExterna = text(json, "idTransacaoExterna");
    row.updatedBy = text(json, "updatedBy");
    // The metadata is a JSON object written as text; only the note is read.
    const QJsonDocument metadata = QJsonDocument::fromJson(text(json, "metadados").toUtf8());
    row.observacao = metadata.object().value(QStringLiteral("observacao")).toString();
    return row;
}
