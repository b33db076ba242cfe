#include "resources/WriteReplay.h"

#include "http/HttpError.h"
#include "platform/Clock.h"
#include "platform/Sql.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

namespace {
constexpr qint64 kKeptSeconds = 24 * 60 * 60;

bool usable(const QString &key)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{8,100}$"));
    return shape.match(key).hasMatch();
}
} // namespace

WriteReplay::WriteReplay(QSqlDatabase &db, qint64 companyId, const Clock &clock, QString route,
                         const httplib::Request &req)
    : m_db(db)
    , m_companyId(companyId)
    , m_clock(clock)
    , m_route(std::move(route))
    , m_key(QString::fromStdString(req.get_header_value("Idempotency-Key")))
{
    if (!m_key.isEmpty() && !usable(m_key))
        throw HttpError::badRequest(QStringLiteral("Chave de envio inválida."));
}

std::optional<QJsonValue> WriteReplay::earlier() const
{
    if (m_key.isEmpty())
        return std::nullopt;
    QSqlQuery found = Sql::exec(m_db,
                                QStringLiteral("SELECT resposta FROM envios_repetidos WHERE cod_empresa = ? AND "
                                               "chave = ? AND rota = ? AND criado_em >= ?"),
                                {m_companyId, m_key, m_route, m_clock.nowSeconds() - kKeptSeconds});
    if (!found.next())
        return std::nullopt;
    const QJsonObject kept = QJsonDocument::fromJson(found.value(0).toString().toUtf8()).object();
    return kept.value(QStringLiteral("data"));
}

void WriteReplay::remember(const QJsonValue &data)
{
    if (m_key.isEmpty())
        return;
    const qint64 now = m_clock.nowSeconds();
    Sql::exec(m_db, QStringLiteral("DELETE FROM envios_repetidos WHERE cod_empresa = ? AND criado_em < ?"),
              {m_companyId, now - kKeptSeconds});
    const QString answer =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact));
    QSqlQuery kept = Sql::exec(m_db,
                               QStringLiteral("INSERT INTO envios_repetidos (cod_empresa, chave, rota, resposta, "
                                              "criado_em) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                               {m_companyId, m_key, m_route, answer, now});
    // Two sends of one key at the same time: the later waits for the first
    // and finds its key taken; it must not do the work a second time.
    if (kept.numRowsAffected() == 0)
        throw HttpError::conflict(
            QStringLiteral("Este envio já está sendo processado. Confira antes de enviar de novo."));
}
