/*
 * Turns a JSON order body into a PedidoInput and refuses any bad field with a 400 through fail, so
 * a caller either gets a whole input or an HttpError. parse reads the header fields through
 * JsonFields. Then, when creating or when either list is present, linesOf reads pieces through
 * piece and weighings through lot into one Line list, pieces first. Prices are whole cents from
 * JsonFields::money and weights are whole grams, so linesTotal adds integers. creating makes
 * codCliente, the address for delivery form E, and at least one line required.
 */
#include "orders/PedidoInput.h"

#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "orders/OrderCodes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {
// Counts pieces and weighings together.
constexpr qsizetype kMaxLines = 500;
constexpr double kMaxKilograms = 1000.0;

[[noreturn]] void fail(const QString &message)
{
    throw HttpError::badRequest(message);
}

QString isoDateTime(const JsonFields &body, const QString &key)
{
    // Texts of up to 40 characters; an absent or empty field gives an empty result rather than an
    // error.
    const QString text = body.optionalText(key, 40);
    if (text.isEmpty())
        return {};
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        fail(QStringLiteral("O campo %1 deve ser uma data e hora ISO 8601.").arg(key));
    // Stored in UTC: a time given with a +03:00 offset is kept three hours earlier, marked Z.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

qint64 price(const JsonFields &line, const QString &key, const QString &listName)
{
    // An absent value fails like a negative one, so every price is required; zero is allowed.
    const std::optional<qint64> cents = line.money(key);
    if (!cents || *cents < 0)
        fail(QStringLiteral("Cada item de %1 precisa de %2 não negativo.").arg(listName, key));
    return *cents;
}

QString service(const JsonFields &line)
{
    return line.code(QStringLiteral("flgTipoServico"), OrderCodes::serviceTypes(), QStringLiteral("LS"));
}

PedidoInput::Line piece(const JsonFields &line)
{
    PedidoInput::Line out;
    out.codProduto = line.integer(QStringLiteral("codProduto"), 0);
    if (out.codProduto <= 0)
        fail(QStringLiteral("Cada peça de produtos precisa de um codProduto."));
    // An absent quantidade defaults to 1 and passes; any other number is refused, so each Line is
    // one physical piece.
    if (line.integer(QStringLiteral("quantidade"), 1) != 1)
        fail(QStringLiteral("Cada peça é um item: quantidade deve ser 1."));
    out.marca = line.optionalText(QStringLiteral("marca"), 100);
    out.cor = line.code(QStringLiteral("cor"), OrderCodes::colours(), QString());
    // descricaoCor is kept only with cor OUTRA and is dropped otherwise, even when sent.
    out.descricaoCor =
        out.cor == u"OUTRA" ? line.optionalText(QStringLiteral("descricaoCor"), 100) : QString();
    out.urlFoto = line.optionalText(QStringLiteral("urlFoto"), 500);
    // urlImagem is read only when urlFoto is empty or absent.
    if (out.urlFoto.isEmpty())
        out.urlFoto = line.optionalText(QStringLiteral("urlImagem"), 500);
    out.flgTipoServico = service(line);
    out.preco = price(line, QStringLiteral("preco"), QStringLiteral("produtos"));
    return out;
}

PedidoInput::Line lot(const JsonFields &line)
{
    PedidoInput::Line out;
    const QJsonValue weight = line.object().value(QStringLiteral("peso"));
    const double kilograms = weight.toDouble();
    // QJsonValue holds every JSON number as a double, so 5 and 5.0 both pass while the text "5"
    // fails; the range is above 0 up to 1000.
    if (!weight.isDouble() || !std::isfinite(kilograms) || kilograms <= 0 || kilograms > kMaxKilograms)
        fail(QStringLiteral("Cada pesagem precisa de um peso entre 0 e 1000 kg."));
    // Example: 2.3456 kg gives 2346 g. 0.0004 kg rounds to 0 g, which the next check refuses.
    out.pesoGramas = std::llround(kilograms * 1000.0);
    if (out.pesoGramas <= 0)
        fail(QStringLiteral("Cada pesagem precisa de um peso entre 0 e 1000 kg."));
    out.precoKg = price(line, QStringLiteral("precoKg"), QStringLiteral("pesagens"));
    // preco and precoKg are checked separately; preco is not computed from weight and precoKg
    // here.
    out.preco = price(line, QStringLiteral("preco"), QStringLiteral("pesagens"));
    out.flgTipoServico = service(line);
    return out;
}

QList<PedidoInput::Line> linesOf(const JsonFields &body)
{
    const QJsonArray pieces = body.list(QStringLiteral("produtos"));
    const QJsonArray lots = body.list(QStringLiteral("pesagens"));
    if (pieces.isEmpty() && lots.isEmpty())
        fail(QStringLiteral("O pedido precisa de ao menos um produto ou pesagem."));
    // Example: 300 pieces plus 201 weighings give 501, which is refused even though each list
    // alone is under 500.
    if (pieces.size() + lots.size() > kMaxLines)
        fail(QStringLiteral("O pedido aceita no máximo %1 itens.").arg(kMaxLines));
    QList<PedidoInput::Line> lines;
    for (const QJsonValue &value : pieces) {
        if (!value.isObject())
            fail(QStringLiteral("Cada item de produtos deve ser um objeto."));
        // Pieces are appended before weighings, whatever their order in the body.
        lines << piece(JsonFields(value.toObject()));
    }
    for (const QJsonValue &value : lots) {
        if (!value.isObject())
            fail(QStringLiteral("Cada item de pesagens deve ser um objeto."));
        lines << lot(JsonFields(value.toObject()));
    }
    return lines;
}
} // namespace

PedidoInput PedidoInput::parse(const JsonFields &body, bool creating)
{
    PedidoInput input;
    // When editing, an absent codCliente reads as 0 and is not refused here.
    input.codCliente = body.integer(QStringLiteral("codCliente"), 0);
    if (creating && input.codCliente <= 0)
        fail(QStringLiteral("O campo codCliente é obrigatório."));
    input.codTabelacao = body.integer(QStringLiteral("codTabelacao"), 0);
    // An absent form defaults to R.
    input.flgFormaEntrega = body.code(QStringLiteral("flgFormaEntrega"),
                                      {OrderCodes::kRetirada, OrderCodes::kEntrega, OrderCodes::kNaoSeAplica},
                                      OrderCodes::kRetirada);
    // codEndereco is read only for form E, so an address sent with R or N is ignored.
    if (input.flgFormaEntrega == OrderCodes::kEntrega) {
        input.codEndereco = body.integer(QStringLiteral("codEndereco"), 0);
        if (creating && input.codEndereco <= 0)
            fail(QStringLiteral("Informe o endereço de entrega."));
    }
    // A new order always starts in the shop with nothing paid; a body that
    // claims otherwise is a client fault, not something to store.
    if (creating) {
        // The results are discarded: the calls only check each field against a one-value set, and
        // an absent field takes the default.
        body.code(QStringLiteral("flgSituacaoPedido"), {OrderCodes::kEstoque}, OrderCodes::kEstoque);
        body.code(QStringLiteral("flgSituacaoPagamento"), {OrderCodes::kPendente}, OrderCodes::kPendente);
    }
    input.dtaEmissao = isoDateTime(body, QStringLiteral("dtaEmissao"));
    input.dtaPrazo = isoDateTime(body, QStringLiteral("dtaPrazo"));
    input.observacao = body.optionalText(QStringLiteral("observacao"), 1000);
    // An edit that sends neither list leaves lines unset, which linesTotal counts as 0.
    if (creating || body.has(QStringLiteral("produtos")) || body.has(QStringLiteral("pesagens")))
        input.lines = linesOf(body);
    // Read as sent, without comparing it with linesTotal.
    input.valorTotal = body.money(QStringLiteral("valorTotal"));
    return input;
}

qint64 PedidoInput::linesTotal() const
{
    // Example: lines of 1500 and 2250 cents give 3750.
    qint64 total = 0;
    if (lines) {
        for (const Line &line : *lines)
            total += line.preco;
    }
    return total;
}
