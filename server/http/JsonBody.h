#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

struct HttpRequest;

// Reading of JSON request bodies. Every failure throws an HttpError (400 for
// malformed or mistyped input, 413 for a body above the size limit), so that
// nothing is written before the whole body has been checked.
namespace JsonBody {

inline constexpr qsizetype kMaxBytes = 1024 * 1024;

QJsonObject object(const HttpRequest &req);
QJsonArray array(const HttpRequest &req);

} // namespace JsonBody

// Typed access to the fields of one JSON object with the checks every
// resource needs; messages name the field as the client sends it.
class JsonFields
{
public:
    explicit JsonFields(QJsonObject object);

    bool has(const QString &key) const;
    const QJsonObject &object() const { return m_object; }

    // A text that must be present and not blank; trimmed.
    QString requiredText(const QString &key, qsizetype maxLength = 200) const;
    // A text that may be missing or null (then fallback); trimmed.
    QString optionalText(const QString &key, qsizetype maxLength = 200, const QString &fallback = {}) const;
    // Only the digits of a document number or postal code, at most maxDigits.
    QString digits(const QString &key, qsizetype maxDigits) const;
    // One of the allowed codes, upper-cased; fallback when missing or empty.
    QString code(const QString &key, const QSet<QString> &allowed, const QString &fallback) const;
    // An amount in reais as cents; none when missing or null.
    std::optional<qint64> money(const QString &key) const;
    // An integer; fallback when missing or null.
    qint64 integer(const QString &key, qint64 fallback) const;
    // A nested list; empty when missing or null.
    QJsonArray list(const QString &key) const;

private:
    [[noreturn]] void fail(const QString &message) const;
    QJsonObject m_object;
};
