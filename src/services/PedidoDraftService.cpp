/*
 * Reads and writes the server's copies of unfinished orders over HTTP. Each call builds its
 * address from the drafts endpoint through the shared config and awaits one request on the shared
 * client. Creation and update pass their answer to ServiceCall::requireSuccess with a fixed
 * failure text. Reading decodes whatever record the answer's data holds, and deletion yields the
 * server's message or a default text. draftId is static, so any creation answer can be searched
 * for its id without an instance.
 */
#include "services/PedidoDraftService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ServiceCall.h"

#include <QJsonArray>

namespace {
// The record an answer carries: its data (one object, or the first of a
// list), else the whole answer.
QJsonObject dataOrWhole(const QJsonValue &answer)
{
    // A non-empty data list yields its first element. An empty list, a data value of another kind,
    // or no data at all falls back to the whole answer: for example, {"data":[]} returns
    // {"data":[]} itself.
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
    if (data.isArray() && !data.toArray().isEmpty())
        return data.toArray().first().toObject();
    return data.isObject() ? data.toObject() : answer.toObject();
}
} // namespace

PedidoDraftService::PedidoDraftService(HttpClient &http, const ApiConfig &config)
    : m_http(http)
    , m_config(config)
{
}

QString PedidoDraftService::url(const QString &suffix) const
{
    return m_config.getUrl(ApiEndpoints::PEDIDO_DRAFTS::BASE + suffix);
}

QCoro::Task<PedidoDraft> PedidoDraftService::getDraft(int id)
{
    const QJsonValue answer = co_await m_http.get(url(ApiEndpoints::PEDIDO_DRAFTS::BY_ID(QString::number(id))));
    co_return PedidoDraft::fromJson(dataOrWhole(answer));
}

QCoro::Task<int> PedidoDraftService::createDraft(PedidoDraft draft)
{
    const QJsonValue answer = co_await m_http.post(url(ApiEndpoints::PEDIDO_DRAFTS::LIST), draft.toJson());
    // Success is checked before draftId reads the answer.
    ServiceCall::requireSuccess(answer, QStringLiteral("Falha ao salvar rascunho"));
    co_return draftId(answer);
}

QCoro::Task<> PedidoDraftService::updateDraft(int id, PedidoDraft draft)
{
    const QJsonValue answer =
        co_await m_http.put(url(ApiEndpoints::PEDIDO_DRAFTS::BY_ID(QString::number(id))), draft.toJson());
    ServiceCall::requireSuccess(answer, QStringLiteral("Falha ao salvar rascunho"));
}

QCoro::Task<QString> PedidoDraftService::deleteDraft(int id)
{
    const QJsonValue answer = co_await m_http.del(url(ApiEndpoints::PEDIDO_DRAFTS::BY_ID(QString::number(id))));
    const QString message = ServiceCall::processMessage(answer);
    // An empty server message is replaced by a fixed confirmation, so the result is never an empty
    // text.
    co_return message.isEmpty() ? QStringLiteral("Rascunho removido") : message;
}

int PedidoDraftService::draftId(const QJsonValue &answer)
{
    const QJsonObject whole = answer.toObject();
    // The creation yields its data when it has one; the id is looked for
    // there as well as around it.
    const QJsonObject data = dataOrWhole(answer);
    // The first candidate that is present and not null wins, in this order. For example,
    // {"id":9,"data":{"draftId":4}} yields 4, because data.draftId comes before either id. When
    // data falls back to the whole answer, each key is simply checked twice.
    for (const QJsonValue &candidate : {whole.value(QLatin1String("draftId")), data.value(QLatin1String("draftId")),
                                        whole.value(QLatin1String("draft_id")), data.value(QLatin1String("draft_id")),
                                        data.value(QLatin1String("id")), whole.value(QLatin1String("id"))}) {
        if (!candidate.isUndefined() && !candidate.isNull())
            return candidate.toVariant().toInt();
    }
    return 0;
}
