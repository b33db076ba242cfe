// The server's readers of text from outside that do not come through a
// route of their own: a JSON body's strict check (the parser's leniencies the
// server refuses), the order input a create or update sends, the --db
// address, and the PIX text built from the company's details and a charge.
// The first byte picks the reader.
#include "FuzzEntry.h"

#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/StrictJsonCheck.h"
#include "orders/PedidoInput.h"
#include "payments/PixPayload.h"
#include "platform/DatabaseAddress.h"

#include <QJsonDocument>
#include <cstring>

namespace {

void strictJson(const QByteArray &body)
{
    // The check takes only what the parser accepted, as JsonBody gives it.
    if (!QJsonDocument::fromJson(body).isNull())
        (void)StrictJsonCheck::problemIn(body);
    HttpRequest req;
    req.body = body.toStdString();
    try {
        (void)JsonBody::array(req);
    } catch (const HttpError &) {
    }
}

void orderInput(const QByteArray &body, bool creating)
{
    HttpRequest req;
    req.body = body.toStdString();
    try {
        const PedidoInput input = PedidoInput::parse(JsonFields(JsonBody::object(req)), creating);
        (void)input.linesTotal();
    } catch (const HttpError &) {
    }
}

void databaseAddress(const QByteArray &text)
{
    DatabaseAddress address;
    QString error;
    if (DatabaseAddress::parse(QString::fromUtf8(text), &address, &error))
        (void)address.displayText();
}

// The amount in the first eight bytes, then the key, name, city and
// reference, one a line.
void pixText(const QByteArray &input)
{
    qint64 cents = 0;
    std::memcpy(&cents, input.leftJustified(8, '\0').constData(), sizeof cents);
    const QList<QByteArray> lines = input.mid(8).split('\n');
    const auto line = [&](qsizetype at) { return at < lines.size() ? QString::fromUtf8(lines[at]) : QString(); };
    const QString text = PixPayload::build({line(0), line(1), line(2)}, cents, line(3));
    (void)PixPayload::crc16(text.toUtf8());
}

} // namespace

void fuzzOne(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    const QByteArray text = Fuzz::rest(data, size);
    switch (data[0] % 5) {
    case 0:
        strictJson(text);
        break;
    case 1:
    case 2:
        orderInput(text, data[0] % 5 == 1);
        break;
    case 3:
        databaseAddress(text);
        break;
    default:
        pixText(text);
        break;
    }
}
