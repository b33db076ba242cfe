#pragma once

#include "common/Money.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class ApiConfig;
class HttpClient;

// A top-up of a customer's stored credit.
struct AdicionarSaldoRequest
{
    Money valor;                     // above zero
    QString formaPagamento;          // DINHEIRO, PIX, CREDITO or DEBITO
    std::optional<QString> bandeira; // card brand, only for a card when one was chosen
};

// An order's payment totals.
struct ResumoPagamentoPedido
{
    Money valorTotal;
    Money valorPago;
    Money valorPendente;
};

// Payments on the server (/api/Pagamentos) and the credit top-up.
class PagamentoService
{
public:
    PagamentoService(HttpClient &http, const ApiConfig &config);

    // The server's error reaches the caller unchanged.
    QCoro::Task<> adicionarSaldo(int codCliente, AdicionarSaldoRequest request);
    QCoro::Task<ResumoPagamentoPedido> getPagamentosPedido(int rol);

private:
    HttpClient &m_http;
    const ApiConfig &m_config;
};
