#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class ApiClient;

// Order bodies and shortcuts shared by the order, stage, payment and
// dashboard tests. The demo customer 1 (Ana Paula Ribeiro) has address 1;
// demo products run from 1 to 30.
namespace OrderFixtures {

inline constexpr qint64 kCustomer = 1;
inline constexpr qint64 kCustomerAddress = 1;

struct Piece
{
    qint64 codProduto = 1;
    double preco = 10.0;
    QString servico = QStringLiteral("LS");
};

QJsonObject body(const QList<Piece> &pieces, qint64 codCliente = kCustomer);
// Creates the order and answers its ROL; fails the test on a refusal.
qint64 create(ApiClient &client, const QList<Piece> &pieces, qint64 codCliente = kCustomer);
QJsonObject read(ApiClient &client, qint64 rol);

} // namespace OrderFixtures
