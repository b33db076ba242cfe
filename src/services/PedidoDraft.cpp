/*
 * Converts a draft order to JSON and back for local storage. fromStoredText parses saved text and
 * rejects parse errors, non-objects and drafts that report themselves empty. Weights are held in
 * whole grams in the draft and written as kilograms. An address is written only for delivery
 * ("E"), and the deadline day is written as midnight UTC, then read back by its first ten
 * characters so the day survives the trip.
 */
#include "services/PedidoDraft.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QDateTime>

#include <cmath>

namespace {
std::optional<int> positive(const QJsonObject &json, const char *key)
{
    // Zero, negatives, missing keys and non-numbers all give nullopt, so an id of 0 never comes
    // back as set.
    const int value = json.value(QLatin1String(key)).toInt();
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}
} // namespace

QJsonObject PedidoDraft::toJson() const
{
    QJsonObject json{{QStringLiteral("flgSituacaoPedido"), flgSituacaoPedido},
                     {QStringLiteral("flgFormaEntrega"), flgFormaEntrega},
                     {QStringLiteral("flgSituacaoPagamento"), flgSituacaoPagamento}};
    if (codCliente)
        json.insert(QStringLiteral("codCliente"), *codCliente);
    // For any form other than "E" the address is dropped even when set, so a stored pickup draft
    // reloads without it.
    if (codEndereco && flgFormaEntrega == u"E")
        json.insert(QStringLiteral("codEndereco"), *codEndereco);
    if (codTabelacao)
        json.insert(QStringLiteral("codTabelacao"), *codTabelacao);
    // Midnight UTC keeps the draft's calendar day in the first ten characters of the stamp, which
    // fromJson cuts back to a date.
    if (dtaPrazo.isValid())
        json.insert(QStringLiteral("dtaPrazo"), QDateTime(dtaPrazo, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs));
    QJsonArray lines;
    for (const PedidoDraftProduto &line : produtos) {
        QJsonObject item{{QStringLiteral("codProduto"), line.codProduto},
                         {QStringLiteral("desProduto"), line.desProduto},
                         {QStringLiteral("marca"), line.marca},
                         {QStringLiteral("preco"), line.preco.toJson()},
                         {QStringLiteral("cor"), line.cor},
                         {QStringLiteral("descricaoCor"), line.descricaoCor},
                         {QStringLiteral("urlFoto"), line.urlFoto},
                         {QStringLiteral("flgTipoServico"), line.flgTipoServico}};
        // Weight lots always carry peso and precoKg, with null for an unset value. A pesoGramas of
        // 1250 is written as 1.25.
        if (line.codProduto == 0) {
            item.insert(QStringLiteral("peso"),
                        line.pesoGramas ? QJsonValue(static_cast<double>(*line.pesoGramas) / 1000.0) : QJsonValue());
            item.insert(QStringLiteral("precoKg"), line.precoKg ? line.precoKg->toJson() : QJsonValue());
        }
        lines.append(item);
    }
    json.insert(QStringLiteral("produtos"), lines);
    return json;
}

PedidoDraft PedidoDraft::fromJson(const QJsonObject &json)
{
    PedidoDraft draft;
    draft.codCliente = positive(json, "codCliente");
    draft.codEndereco = positive(json, "codEndereco");
    draft.codTabelacao = positive(json, "codTabelacao");
    draft.flgSituacaoPedido = json.value(QLatin1String("flgSituacaoPedido")).toString();
    draft.flgFormaEntrega = json.value(QLatin1String("flgFormaEntrega")).toString();
    draft.flgSituacaoPagamento = json.value(QLatin1String("flgSituacaoPagamento")).toString();
    // The day is the first ten characters, whatever the time and zone after them.
    draft.dtaPrazo = QDate::fromString(json.value(QLatin1String("dtaPrazo")).toString().left(10), Qt::ISODate);
    for (const QJsonValue &value : json.value(QLatin1String("produtos")).toArray()) {
        const QJsonObject item = value.toObject();
        PedidoDraftProduto line;
        line.codProduto = item.value(QLatin1String("codProduto")).toInt();
        line.desProduto = item.value(QLatin1String("desProduto")).toString();
        line.marca = item.value(QLatin1String("marca")).toString();
        line.preco = Money::fromJson(item.value(QLatin1String("preco")));
        line.cor = item.value(QLatin1String("cor")).toString();
        line.descricaoCor = item.value(QLatin1String("descricaoCor")).toString();
        line.urlFoto = item.value(QLatin1String("urlFoto")).toString();
        line.flgTipoServico = item.value(QLatin1String("flgTipoServico")).toString();
        const QJsonValue peso = item.value(QLatin1String("peso"));
        // Zero or negative weights are dropped. The rest are rounded to the nearest gram, so
        // 1.2504 becomes 1250.
        if (peso.isDouble() && peso.toDouble() > 0)
            line.pesoGramas = std::llround(peso.toDouble() * 1000.0);
        // A null precoKg, as toJson writes for an unset one, leaves the optional empty.
        if (item.value(QLatin1String("precoKg")).isDouble())
            line.precoKg = Money::fromJson(item.value(QLatin1String("precoKg")));
        draft.produtos.append(line);
    }
    return draft;
}

std::optional<PedidoDraft> PedidoDraft::fromStoredText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Malformed text or a top-level array gives nullopt rather than an empty draft.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    PedidoDraft draft = fromJson(document.object());
    // A draft that parsed but reports itself empty is treated as no stored draft at all.
    if (draft.isEmpty())
        return std::nullopt;
    return draft;
}
