#pragma once

#include "platform/OutboxStore.h"
#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "common/Money.h"
#include "components/RequestCache.h"
#include "services/PagamentoRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ApiConfig;
class HttpClient;
class Outbox;

// A top-up of a customer's stored credit.
struct AdicionarSaldoRequest
{
    Money valor;                     // above zero
    QString formaPagamento;          // DINHEIRO, PIX, CREDITO or DEBITO
    std::optional<QString> bandeira; // card brand, only for a card when one was chosen
};

// Payments on the server (/api/Pagamentos) and the credit top-up. Every
// operation but the list passes the request's own error on unchanged.
class PagamentoService
{
public:
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Clock = std::function<QDateTime()>;
    using Observer = std::function<void(const PagamentoStatus &)>;

    // The pause between status reads and the clock are injectable, so that
    // tests never wait out a real wait.
    PagamentoService(HttpClient &http, const ApiConfig &config, Outbox &outbox, Pause pause = {},
                     Clock clock = {});

    // Where its creates wait for a definitive answer.
    Outbox &outbox() const { return m_outbox; }

    // A PIX charge; its answer carries the QR code.
    QCoro::Task<PagamentoStatus> cobrar(PagamentoRequest request);
    QCoro::Task<PagamentoStatus> getStatus(QString transacaoId);
    QCoro::Task<ResumoPagamentoPedido> getPagamentosPedido(int rol);
    QCoro::Task<PagamentoStatus> estornar(QString transacaoId);
    // A payment received outside the system (card machine, cash, stored
    // credit), through the outbox under the key made when the user confirmed
    // it: sent again under that key, it is taken at most once.
    QCoro::Task<PagamentoStatus> registrarManual(PagamentoRequest request, QByteArray key);
    // A cash payment of an order kept while the server is away (after: the
    // order's kept create): it goes right after the order, for its ROL.
    OutboxEntry keepManual(const PagamentoRequest &request, const QByteArray &key, const QByteArray &after,
                           int provisional);
    // A top-up of the customer's credit, through the outbox as a payment.
    QCoro::Task<> adicionarSaldo(int codCliente, AdicionarSaldoRequest request, QByteArray key);

    // Reads the transaction's status until it ends: each answer goes to the
    // observer, a terminal one ends the wait at once; a failed read counts as
    // an attempt. Without an end after the attempts, a time-out record.
    QCoro::Task<PagamentoStatus>
    aguardarPagamento(QString transacaoId, Observer observer = {}, int attempts = 60,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(2000));
    // Ends every running wait: no further read, no further observer call.
    void cancelarAguardaPagamento() { ++m_waitGeneration; }

    // The transaction list.
    QCoro::Task<PagedResult<TransacaoPagamento>> getAll(ListQuery query);
    static QJsonArray listKey(const ListQuery &query);
    RequestCache::Fetcher listFetcher(const ListQuery &query);

    // The payment an answer to a registration records; a failure when the
    // server says it did not take it.
    static PagamentoStatus registration(const QJsonValue &answer);

    // The answer's record: the envelope's data, or the body itself.
    static QJsonValue unwrapped(const QJsonValue &answer);

private:
    // The answer of a payment write: a failure when the server says it was not taken.
    static QJsonValue accepted(const QJsonValue &answer);
    QString url(const QString &suffix) const;
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query);

    HttpClient &m_http;
    const ApiConfig &m_config;
    Pause m_pause;
    Clock m_clock;
    Outbox &m_outbox;
    int m_waitGeneration = 0;
};
