/*
 * Converts stage records to and from JSON. One is the body of a stage change. The other is the
 * server's stage configuration for one language, holding the stage lists keyed as in the server's
 * object and the full list of stage codes with their labels.
 */
#include "services/EtapaRecords.h"

#include <QJsonArray>

QJsonObject AtualizarEtapaRequest::toBody() const
{
    QJsonObject body{{QStringLiteral("novaEtapa"), novaEtapa}};
    // An empty note is left out of the body entirely rather than sent as an empty string.
    if (!observacao.isEmpty())
        body.insert(QStringLiteral("observacao"), observacao);
    return body;
}

EtapasConfig EtapasConfig::fromJson(const QJsonObject &json)
{
    EtapasConfig config;
    config.idioma = json.value(QLatin1String("idioma")).toString();
    const QJsonObject porServico = json.value(QLatin1String("etapasPorServico")).toObject();
    for (auto it = porServico.begin(); it != porServico.end(); ++it) {
        QStringList etapas;
        for (const QJsonValue &etapa : it.value().toArray())
            etapas << etapa.toString();
        config.etapasPorServico.insert(it.key(), etapas);
    }
    for (const QJsonValue &etapa : json.value(QLatin1String("todasEtapas")).toArray()) {
        config.todasEtapas.append({etapa[QLatin1String("codigo")].toString(),
                                   etapa[QLatin1String("label")].toString()});
    }
    return config;
}

EtapasConfig EtapasConfig::empty(const QString &idioma)
{
    EtapasConfig config;
    config.idioma = idioma;
    return config;
}
