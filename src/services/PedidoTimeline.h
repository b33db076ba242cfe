#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One line of an order's summary timeline: one per kind of change it had.
struct PedidoTimelineItem
{
    QString tipoAlteracao;
    QString descricaoTipo;
    QString valorAtual;
    QString ultimaAlteracao;
    int totalAlteracoes = 0;
    QStringList usuariosEnvolvidos;

    static PedidoTimelineItem fromJson(const QJsonObject &json);
};

// One change of a given kind.
struct PedidoHistoricoItem
{
    int rol = 0;
    QString dataAlteracao;
    QString dataFormatada;
    std::optional<double> horasDesdeAlteracao;
    QString usuario;
    QString valorAnterior;
    QString valorNovo;
    QString observacao;

    static PedidoHistoricoItem fromJson(const QJsonObject &json);
};
