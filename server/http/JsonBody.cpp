/*
 * Checks and unpacks JSON request bodies, then gives typed access to their fields. parse caps the
 * size, parses with Qt and runs StrictJsonCheck over the raw bytes; object and array then demand
 * the top-level shape. JsonFields wraps one object and treats a missing field and a null one
 * alike. Every bad field ends in fail, which throws a 400 HttpError, so a handler stops at the
 * first bad field.
 */
#include "http/JsonBody.h"

#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/StrictJsonCheck.h"
#include "platform/Money.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace JsonBody {

namespace {
QJsonDocument parse(const HttpRequest &req)
{
    // The size is checked before any copy or parse, so a body over the 1 MiB cap costs no parsing.
    if (static_cast<qsizetype>(req.body.size()) > kMaxBytes)
        throw HttpError(413, QStringLiteral("O corpo da requisição excede o tamanho máximo permitido."));
    QJsonParseError error{};
    const QByteArray body = QByteArray::fromStdString(req.body);
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw HttpError::badRequest(QStringLiteral("O corpo da requisição não é um JSON válido."));
    // The strict check runs only after Qt has accepted the same bytes. Any non-empty message it
    // returns becomes the 400 text.
    if (const QString problem = StrictJsonCheck::problemIn(body); !problem.isEmpty())
        throw HttpError::badRequest(problem);
    return document;
}
} // namespace

QJsonObject object(const HttpRequest &req)
{
    const QJsonDocument document = parse(req);
    if (!document.isObject())
        throw HttpError::badRequest(QStringLiteral("O corpo da requisição deve ser um objeto JSON."));
    return document.object();
}

QJsonArray array(const HttpRequest &req)
{
    const QJsonDocument document = parse(req);
    if (!document.isArray())
        throw HttpError::badRequest(QStringLiteral("O corpo da requisição deve ser uma lista JSON."));
    return document.array();
}

} // namespace JsonBody

JsonFields::JsonFields(QJsonObject object)
    : m_object(std::move(object))
{
}

bool JsonFields::has(const QString &key) const
{
    // A member set to null counts as absent, so "x": null takes each getter's fallback.
    return m_object.contains(key) && !m_object.value(key).isNull();
}

void JsonFields::fail(const QString &message) const
{
    throw HttpError::badRequest(message);
}

QString JsonFields::requiredText(const QString &key, qsizetype maxLength) const
{
    const QString text = optionalText(key, maxLength);
    // optionalText trims, so "   " becomes empty and fails as if missing.
    if (text.isEmpty())
        fail(QStringLiteral("O campo %1 é obrigatório.").arg(key));
    return text;
}

QString JsonFields::optionalText(const QString &key, qsizetype maxLength, const QString &fallback) const
{
    if (!has(key))
        return fallback;
    const QJsonValue value = m_object.value(key);
    if (!value.isString())
        fail(QStringLiteral("O campo %1 deve ser um texto.").arg(key));
    const QString text = value.toString().trimmed();
    // The length is measured after trimming, in UTF-16 code units as QString::size counts them.
    if (text.size() > maxLength)
        fail(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(key).arg(maxLength));
    return text;
}

QString JsonFields::digits(const QString &key, qsizetype maxDigits) const
{
    QString only;
    // The text is capped at 40 characters before filtering, and every non-digit is dropped:
    // "123.456.789-09" keeps "12345678909", 11 digits.
    for (const QChar c : optionalText(key, 40)) {
        if (c >= u'0' && c <= u'9')
            only += c;
    }
    if (only.size() > maxDigits)
        fail(QStringLiteral("O campo %1 aceita no máximo %2 dígitos.").arg(key).arg(maxDigits));
    return only;
}

QString JsonFields::code(const QString &key, const QSet<QString> &allowed, const QString &fallback) const
{
    // The value is upper-cased before the lookup, so allowed must hold upper-case codes; "brl"
    // then matches "BRL".
    const QString value = optionalText(key, 20).toUpper();
    if (value.isEmpty())
        return fallback;
    if (!allowed.contains(value)) {
        // QSet has no set order, so sorting keeps the listed codes stable in the message.
        QStringList sorted(allowed.begin(), allowed.end());
        sorted.sort();
        fail(QStringLiteral("O campo %1 deve ser um destes valores: %2.")
                 .arg(key, sorted.join(QStringLiteral(", "))));
    }
    return value;
}

std::optional<qint64> JsonFields::money(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    // A value that Money::centsFromJson rejects fails with 400.
    const std::optional<qint64> cents = Money::centsFromJson(m_object.value(key));
    if (!cents)
        fail(QStringLiteral("O campo %1 deve ser um valor numérico.").arg(key));
    return cents;
}

qint64 JsonFields::integer(const QString &key, qint64 fallback) const
{
    if (!has(key))
        return fallback;
    const QJsonValue value = m_object.value(key);
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number) || std::fabs(number) > 9e15)
        fail(QStringLiteral("O campo %1 deve ser um número inteiro.").arg(key));
    return static_cast<qint64>(number);
}

QJsonArray JsonFields::list(const QString &key) const
{
    if (!has(key))
        return {};
    if (!m_object.value(key).isArray())
        fail(QStringLiteral("O campo %1 deve ser uma lista.").arg(key));
    return m_object.value(key).toArray();
}
