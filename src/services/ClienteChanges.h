#pragma once

#include <QJsonObject>
#include <QList>

#include <optional>

// One page of the server's customer changes after a change number
// (/api/Clientes/v1/alteracoes): whole records of the changed customers, the
// codes of those removed, the change number to ask after next.
struct ClienteChanges
{
    QList<QJsonObject> clientes;
    QList<int> removidos;
    qint64 versao = 0;
    bool haMais = false;

    // The page in an answer's data; nothing without its change number.
    static std::optional<ClienteChanges> fromJson(const QJsonObject &data);
};
