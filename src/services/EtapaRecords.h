#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A piece's (or a whole order's) move to another stage, as it is sent.
struct AtualizarEtapaRequest
{
    QString novaEtapa;
    QString observacao; // optional: a note recorded with the change

    QJsonObject toBody() const;
};

// The server's view of the stages in one language.
struct EtapasConfig
{
    struct Etapa
    {
        QString codigo;
        QString label;
    };

    QString idioma;
    QMap<QString, QStringList> etapasPorServico;
    QList<Etapa> todasEtapas;

    static EtapasConfig fromJson(const QJsonObject &json);
    // What the read gives when the server has no configuration to send.
    static EtapasConfig empty(const QString &idioma);
};
