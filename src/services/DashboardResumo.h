#pragma once

#include "common/Money.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The month's figures of the shop as the server computes them.
struct DashboardResumo
{
    QString refMes; // "2026-03"
    int pedidosEmAndamento = 0;
    Money faturamentoMensal;
    int clientesAtivos = 0;
    // The latest orders, in the server's order (fields of an order).
    QList<QJsonObject> pedidosRecentes;

    static DashboardResumo fromJson(const QJsonObject &json);
};
