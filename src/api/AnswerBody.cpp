/*
 * Reads a server reply for the client: value() gives the parsed JSON, undefined for 204, or the
 * body as text; errorMessage() prefers a JSON processMessage, then message, else a plain body cut
 * to 200 characters, else the status and reason.
 */
#include "api/AnswerBody.h"

#include "api/JsonText.h"

#include <QJsonObject>

namespace AnswerBody {

namespace {

constexpr int kPlainTextLimit = 200;

// Missing or non-string members give an empty string, so callers test isEmpty() and try the next
// member.
QString nonEmptyText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

} // namespace

QJsonValue value(const HttpReply &reply)
{
    if (reply.status == 204)
        return QJsonValue(QJsonValue::Undefined);
    if (std::optional<QJsonValue> json = JsonText::parse(reply.body))
        return *json;
    return QJsonValue(QString::fromUtf8(reply.body));
}

QString errorMessage(const HttpReply &reply)
{
    const QString fallback =
        QStringLiteral("Erro %1: %2").arg(reply.status).arg(QString::fromUtf8(reply.reasonPhrase));
    const QString text = QString::fromUtf8(reply.body);
    if (text.trimmed().isEmpty())
        return fallback;

    const std::optional<QJsonValue> json = JsonText::parse(reply.body);
    if (!json) {
        if (text.size() > kPlainTextLimit)
            return text.left(kPlainTextLimit) + QStringLiteral("...");
        return text;
    }
    // A JSON array or scalar yields an empty object here, so it reaches the fallback.
    const QJsonObject object = json->toObject();
    if (const QString processMessage = nonEmptyText(object, QStringLiteral("processMessage"));
        !processMessage.isEmpty())
        return processMessage;
    if (const QString message = nonEmptyText(object, QStringLiteral("message")); !message.isEmpty())
        return message;
    return fallback;
}

} // namespace AnswerBody
