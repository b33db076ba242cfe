/*
 * Carries out the server reads behind the counter's copy: whole lists walked page by page, single
 * customer and price table records, and pages of the customers' change feed. eachRecord keeps up
 * to kWindow reads in flight in a deque and awaits them oldest first, so the results come back in
 * the codes' order. The caller's StillWanted check stops new requests once the copy no longer
 * wants them.
 */
#include "services/CounterCopyReads.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/ApiError.h"
#include "api/FirstRecord.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"

#include <deque>

namespace CounterCopyReads {

namespace {

// Pages are numbered from 1, and each page asks for kPageSize records, the server's largest page.
ListQuery pageQuery(int page)
{
    ListQuery query;
    query.pageNum = page;
    query.itemsPerPage = kPageSize;
    return query;
}

QString changesUrl(const ApiConfig &config, qint64 desde)
{
    return config.buildQueryUrl(config.getClientesUrl(ApiEndpoints::CLIENTES::ALTERACOES),
                                {{QStringLiteral("desde"), desde}, {QStringLiteral("limite"), kPageSize}});
}

} // namespace

QCoro::Task<QList<QJsonObject>> allPages(HttpClient &http, const ApiConfig &config, QString listUrl,
                                         StillWanted wanted)
{
    QList<QJsonObject> records;
    // wanted() is checked before each page, so a refresh dropped midway stops after the page under
    // way. A short page, or the last page by totalPages, ends the walk: with 2500 records, pages 1
    // and 2 are full and page 3 holds 500, which stops it.
    for (int page = 1; wanted(); ++page) {
        const PagedResult<QJsonObject> read = co_await ListReads::fetchPage(http, config, listUrl, pageQuery(page));
        records += read.items;
        if (read.items.size() < kPageSize || page >= read.totalPages)
            break;
    }
    co_return records;
}

QCoro::Task<QList<QJsonObject>> eachRecord(QList<int> cods, RecordRead read, StillWanted wanted)
{
    QList<QJsonObject> records;
    records.reserve(cods.size());
    std::deque<QCoro::Task<QJsonObject>> running;
    std::optional<ApiError> failure;
    qsizetype next = 0;
    for (;;) {
        // New reads start only while none has failed, so after a failure the loop only drains the
        // reads already running.
        while (!failure && next < cods.size() && running.size() < size_t(kWindow) && wanted())
            running.push_back(read(cods.at(next++)));
        if (running.empty())
            break;
        QCoro::Task<QJsonObject> oldest = std::move(running.front());
        running.pop_front();
        // Every read under way is awaited, failed or not, so that none
        // outlives the data it writes into.
        try {
            QJsonObject record = co_await std::move(oldest);
            if (!failure)
                records.append(std::move(record));
        } catch (const ApiError &error) {
            if (!failure)
                failure = error;
        }
    }
    // The failure is rethrown only once running is empty, and the records read before it are
    // dropped with it.
    if (failure)
        throw *failure;
    co_return records;
}

QCoro::Task<QJsonObject> cliente(HttpClient &http, const ApiConfig &config, int codCliente)
{
    const QJsonValue answer =
        co_await http.get(config.getClientesUrl(ApiEndpoints::CLIENTES::BY_ID(QString::number(codCliente))));
    co_return firstRecord(answer).toObject();
}

QCoro::Task<QJsonObject> tabela(HttpClient &http, const ApiConfig &config, int codTabelacao)
{
    // The table's record is the bare answer.
    const QJsonValue answer = co_await http.get(
        config.getTabelacoesUrl(ApiEndpoints::TABELACOES::BY_ID(QString::number(codTabelacao))));
    co_return answer.toObject();
}

QCoro::Task<std::optional<ClienteChanges>> changes(HttpClient &http, const ApiConfig &config, qint64 desde)
{
    QJsonValue answer;
    bool noFeed = false;
    try {
        answer = co_await http.get(changesUrl(config, desde));
    } catch (const ApiError &error) {
        if (error.status() != 404)
            throw;
        noFeed = true;
    }
    if (noFeed)
        co_return std::nullopt;
    ServiceCall::requireSuccess(answer, QStringLiteral("Erro ao buscar alterações de clientes"));
    std::optional<ClienteChanges> page =
        ClienteChanges::fromJson(answer.toObject().value(QStringLiteral("data")).toObject());
    if (!page)
        throw ApiError::server(QStringLiteral("Resposta de alterações de clientes sem versão."));
    co_return page;
}

} // namespace CounterCopyReads
