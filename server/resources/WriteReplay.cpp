#include "resources/WriteReplay.h"

#include "auth/Caller.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "platform/Clock.h"
#include "platform/Sql.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <exception>

namespace {
bool usable(const QString &key)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{8,100}$"));
    return shape.match(key).hasMatch();
}

// The body as the server understood it: parsed and written again compactly,
// so that spacing and the order of an object's members make no difference
// (objects keep their members sorted by name). A body that is no JSON counts
// as its bytes.
QByteArray canonical(const std::string &body)
{
    const QByteArray bytes = QByteArray::fromStdString(body);
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    return parsed.isNull() ? bytes : parsed.toJson(QJsonDocument::Compact);
}

HttpError stillRunning()
{
    return HttpError(409, QStringLiteral("Este envio ainda está sendo processado. Tente novamente em instantes."),
                     1);
}
} // namespace

std::optional<WriteReplay::Send> WriteReplay::sendOf(const HttpRequest &req, const Caller &caller)
{
    const QString key = QString::fromStdString(req.header("Idempotency-Key"));
    if (key.isEmpty())
        return std::nullopt;
    if (!usable(key))
        throw HttpError::badRequest(QStringLiteral("Chave de envio inválida."));
    Send send;
    send.key = key;
    send.route = QString::fromStdString(req.method + ' ' + req.path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(send.route.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(canonical(req.body));
    send.fingerprint = QString::fromLatin1(hash.result().toHex());
    send.userId = caller.userId;
    return send;
}

WriteReplay::WriteReplay(QSqlDatabase &db, const Clock &clock, qint64 companyId, std::optional<Send> send)
    : m_db(db)
    , m_clock(clock)
    , m_companyId(companyId)
    , m_send(std::move(send))
    , m_exceptionsAtStart(std::uncaught_exceptions())
{
}

WriteReplay::WriteReplay(QSqlDatabase &db, const Clock &clock, const Caller &caller, const HttpRequest &req)
    : WriteReplay(db, clock, caller.companyId, sendOf(req, caller))
{
}

WriteReplay::~WriteReplay()
{
    // Remembered and no failure on the way out: the answer was committed.
    if (m_owner.isEmpty() || (m_remembered && std::uncaught_exceptions() == m_exceptionsAtStart))
        return;
    try {
        giveBack();
    } catch (const SqlFailure &failure) {
        // The claim stays until it counts as abandoned.
        qWarning("cannot give back an idempotency key: %s", failure.what());
    }
}

std::optional<WriteReplay::Answer> WriteReplay::claim()
{
    if (!m_send)
        return std::nullopt;
    const qint64 now = m_clock.nowSeconds();
    const QString owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Read-committed: the insert of a key another request is claiming waits
    // for that short transaction and then sees its row.
    Sql::Transaction transaction(m_db, Sql::Isolation::ReadCommitted);
    Sql::exec(m_db, QStringLiteral("DELETE FROM envios_repetidos WHERE cod_empresa = ? AND criado_em < ?"),
              {m_companyId, now - kKeptSeconds});
    QSqlQuery inserted =
        Sql::exec(m_db,
                  QStringLiteral("INSERT INTO envios_repetidos (cod_empresa, chave, rota, impressao, cod_usuario,"
                                 " situacao, resposta, dono, criado_em) VALUES (?, ?, ?, ?, ?, 0, '', ?, ?)"
                                 " ON CONFLICT DO NOTHING"),
                  {m_companyId, m_send->key, m_send->route, m_send->fingerprint, m_send->userId, owner, now});
    if (inserted.numRowsAffected() == 1) {
        transaction.commit();
        m_owner = owner;
        return std::nullopt;
    }

    QSqlQuery found = Sql::exec(m_db,
                                QStringLiteral("SELECT rota, impressao, cod_usuario, situacao, resposta, dono,"
                                               " criado_em FROM envios_repetidos WHERE cod_empresa = ? AND"
                                               " chave = ?"),
                                {m_companyId, m_send->key});
    // Gone between the two statements: its request failed and gave it back
    // just now; the client will send again.
    if (!found.next())
        throw stillRunning();
    const QString route = found.value(0).toString();
    const QVariant fingerprint = found.value(1);
    const qint64 userId = found.value(2).toLongLong();
    const int status = found.value(3).toInt();
    Answer first{status, found.value(4).toString().toStdString()};
    const QString heldBy = found.value(5).toString();
    const qint64 claimedAt = found.value(6).toLongLong();
    found.finish();

    // Keys kept from before fingerprints were taken know only their route.
    if (route != m_send->route ||
        (!fingerprint.isNull() && (fingerprint.toString() != m_send->fingerprint || userId != m_send->userId)))
        throw HttpError(422, QStringLiteral("Esta chave de envio já foi usada para outra operação."));
    if (status > 0) {
        transaction.commit();
        return first;
    }
    if (claimedAt > now - kAbandonedSeconds)
        throw stillRunning();
    // The request that claimed it never finished: this one takes it over. Its
    // commit, should it still come, finds the claim no longer its own.
    QSqlQuery taken = Sql::exec(m_db,
                                QStringLiteral("UPDATE envios_repetidos SET dono = ?, criado_em = ? WHERE"
                                               " cod_empresa = ? AND chave = ? AND dono = ? AND situacao = 0"),
                                {owner, now, m_companyId, m_send->key, heldBy});
    if (taken.numRowsAffected() != 1)
        throw stillRunning();
    transaction.commit();
    m_owner = owner;
    return std::nullopt;
}

bool WriteReplay::answered(HttpResponse &res)
{
    const std::optional<Answer> first = claim();
    if (!first)
        return false;
    res.status = first->status;
    res.setContent(first->body, "application/json; charset=utf-8");
    res.setHeader("Idempotent-Replayed", "true");
    return true;
}

void WriteReplay::remember(const HttpResponse &res)
{
    remember(Answer{res.status, res.body});
}

void WriteReplay::remember(const Answer &answer)
{
    if (m_owner.isEmpty())
        return;
    QSqlQuery kept = Sql::exec(m_db,
                               QStringLiteral("UPDATE envios_repetidos SET situacao = ?, resposta = ? WHERE"
                                              " cod_empresa = ? AND chave = ? AND dono = ? AND situacao = 0"),
                               {answer.status, QString::fromStdString(answer.body), m_companyId, m_send->key,
                                m_owner});
    // Taken over as abandoned while this request ran: the other one does the
    // work, and this one's rolls back.
    if (kept.numRowsAffected() != 1)
        throw stillRunning();
    m_remembered = true;
}

void WriteReplay::giveBack()
{
    Sql::exec(m_db,
              QStringLiteral("DELETE FROM envios_repetidos WHERE cod_empresa = ? AND chave = ? AND dono = ? AND"
                             " situacao = 0"),
              {m_companyId, m_send->key, m_owner});
}
