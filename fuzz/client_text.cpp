// The client's readers of text that is not a server record: typed amounts,
// the input masks, the conference's matching of scanned or typed codes, the
// order draft kept on this machine and the stored session cookies. The
// first byte picks the reader.
#include "FuzzEntry.h"

#include "common/Money.h"
#include "pages/producao/ConferenciaChecklist.h"
#include "platform/PersistentCookieJar.h"
#include "services/Masks.h"
#include "services/PedidoDraft.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkCookie>

namespace {

void readAmount(const QByteArray &text)
{
    if (const std::optional<Money> money = Money::parse(QString::fromUtf8(text))) {
        (void)money->toString();
        (void)Money::parse(money->toInputText());
        (void)money->toDecimalText();
    }
}

void applyMasks(const QByteArray &text)
{
    const QString typed = QString::fromUtf8(text);
    for (auto mask : {Masks::digitsOf, Masks::cpf, Masks::cnpj, Masks::phone, Masks::cep, Masks::cnpjAsTyped,
                      Masks::phoneAsTyped})
        (void)mask(mask(typed)); // masked text is typed again when a field is edited
}

// An order whose pieces are at every stage, lots among them, as the
// conference loads it; replaced by the order before a NUL byte when the
// input holds one that reads.
Pedido conferenceOrder(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject())
        return Pedido::fromJson(document.object());
    Pedido pedido;
    pedido.rol = 580;
    const char *stages[] = {"R", "L", "S", "A", "P", "P", "X", ""};
    int item = 0;
    for (const char *stage : stages) {
        PedidoProduto peca;
        peca.rol = pedido.rol;
        peca.item = ++item;
        peca.codProduto = item == 3 ? 0 : 10 + item;
        peca.cor = item % 2 ? QStringLiteral("Azul") : QString();
        peca.flgTipoServico = item % 3 ? QStringLiteral("LS") : QStringLiteral("L");
        peca.flgEtapa = QString::fromLatin1(stage);
        pedido.lstProdutos.append(peca);
    }
    return pedido;
}

// Each line is a code as the scanner or the keyboard gives it; the server's
// answers alternate between success and failure.
void conference(const QByteArray &input)
{
    const qsizetype split = input.indexOf('\0');
    ConferenciaChecklist checklist;
    checklist.setPedido(conferenceOrder(split < 0 ? QByteArray() : input.left(split)));
    bool sucesso = true;
    for (const QByteArray &line : input.mid(split + 1).split('\n')) {
        const ConferenciaChecklist::Leitura leitura = checklist.ler(QString::fromUtf8(line));
        if (leitura.resultado == ConferenciaChecklist::Leitura::Resultado::Conferir) {
            checklist.concluir(checklist.rol(), leitura.indice, sucesso);
            sucesso = !sucesso;
        }
    }
    (void)checklist.percentual();
    (void)checklist.completo();
}

void storedDraft(const QByteArray &text)
{
    if (const std::optional<PedidoDraft> draft = PedidoDraft::fromStoredText(QString::fromUtf8(text)))
        (void)PedidoDraft::fromJson(draft->toJson());
}

void storedCookies(const QByteArray &text)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    for (const QNetworkCookie &cookie : PersistentCookieJar::readStored(text, now))
        (void)QNetworkCookie::parseCookies(cookie.toRawForm(QNetworkCookie::Full));
}

} // namespace

void fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    const QByteArray text = Fuzz::rest(data, size);
    switch (data[0] % 5) {
    case 0:
        readAmount(text);
        break;
    case 1:
        applyMasks(text);
        break;
    case 2:
        conference(text);
        break;
    case 3:
        storedDraft(text);
        break;
    default:
        storedCookies(text);
        break;
    }
}
