#pragma once

#include "services/ClienteChanges.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

class ApiConfig;
class HttpClient;

// The server reads that fill the counter's copy. Each fails with the
// request's ApiError.
namespace CounterCopyReads {

// Records asked for at once (HTTP/1.1 keeps six connections to a host).
constexpr int kWindow = 6;
// Records per list page or change page: the server's largest page.
constexpr int kPageSize = 1000;

// Whether a long read is still wanted: once not, no more requests go out.
using StillWanted = std::function<bool()>;

// Every record of a list, page after page.
QCoro::Task<QList<QJsonObject>> allPages(HttpClient &http, const ApiConfig &config, QString listUrl,
                                         StillWanted wanted);

using RecordRead = std::function<QCoro::Task<QJsonObject>(int cod)>;
// One read per code, kWindow of them under way at a time, in the codes'
// order. The first failure is thrown once the reads under way have ended.
QCoro::Task<QList<QJsonObject>> eachRecord(QList<int> cods, RecordRead read, StillWanted wanted);

QCoro::Task<QJsonObject> cliente(HttpClient &http, const ApiConfig &config, int codCliente);
QCoro::Task<QJsonObject> tabela(HttpClient &http, const ApiConfig &config, int codTabelacao);

// One page of the customers' changes after a change number; nothing when
// the server has no change feed (404).
QCoro::Task<std::optional<ClienteChanges>> changes(HttpClient &http, const ApiConfig &config, qint64 desde);

} // namespace CounterCopyReads
