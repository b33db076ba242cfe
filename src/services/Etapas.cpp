/*
 * Holds the stages and the per-service-type sequences in static arrays, and answers every question
 * with a linear scan over them. Lookups by code go through find. An unknown code therefore falls
 * back to the code itself for labels and to Neutral for the badge hue. fluxoEtapas expands a
 * sequence string into one entry per stage, and getProximaEtapa takes the entry after the current
 * one. etapaDe and tipoServicoDe supply R and LS as defaults when a piece carries none.
 */
#include "services/Etapas.h"

#include "services/Pedido.h"

#include <QCoreApplication>

namespace Etapas {

namespace {

struct Etapa
{
    const char *code;
    const char *pt;
    const char *en;
    StatusTagSpec::Variant variant;
};

using Variant = StatusTagSpec::Variant;

// Only the Portuguese labels are shown; the English ones are the server's
// second language and stay as they are.
const Etapa kEtapas[] = {
    {"R", QT_TRANSLATE_NOOP("Etapas", "Recebido"), "Received", Variant::Info},
    {"L", QT_TRANSLATE_NOOP("Etapas", "Lavando"), "Washing", Variant::Warning},
    {"S", QT_TRANSLATE_NOOP("Etapas", "Secando"), "Drying", Variant::Orange},
    {"A", QT_TRANSLATE_NOOP("Etapas", "Passando"), "Ironing", Variant::Purple},
    {"P", QT_TRANSLATE_NOOP("Etapas", "Pronto"), "Ready", Variant::Success},
};

struct Fluxo
{
    const char *tipoServico;
    const char *etapas;
};

// Each sequence is a string of one-letter stage codes; for example, SE expands to R, L, P, which
// skips drying and ironing.
const Fluxo kFluxos[] = {
    {"LS", "RLSP"},
    {"SE", "RLP"},
    {"AP", "RAP"},
    {"LP", "RLAP"},
};

const Etapa *find(const QString &code)
{
    for (const Etapa &etapa : kEtapas) {
        if (code == QLatin1String(etapa.code))
            return &etapa;
    }
    return nullptr;
}

} // namespace

QStringList codes()
{
    QStringList list;
    for (const Etapa &etapa : kEtapas)
        list << QLatin1String(etapa.code);
    return list;
}

QString getEtapaLabel(const QString &code, const QString &language)
{
    const Etapa *etapa = find(code);
    if (!etapa)
        return code;
    if (language == u"pt")
        return QCoreApplication::translate("Etapas", etapa->pt);
    if (language == u"en")
        return QLatin1String(etapa->en);
    return code;
}

QStringList fluxoEtapas(const QString &tipoServico)
{
    for (const Fluxo &fluxo : kFluxos) {
        if (tipoServico == QLatin1String(fluxo.tipoServico)) {
            QStringList etapas;
            // Walks the C string up to its terminating zero, so each stage code in a sequence must
            // be exactly one character.
            for (const char *code = fluxo.etapas; *code; ++code)
                etapas << QString(QLatin1Char(*code));
            return etapas;
        }
    }
    return {};
}

QString getProximaEtapa(const QString &tipoServico, const QString &etapa)
{
    const QStringList fluxo = fluxoEtapas(tipoServico);
    const qsizetype at = fluxo.indexOf(etapa);
    // Example: LS with L is at index 1, so S is returned; with P the index is 3, and 3 + 1 equals
    // the size 4, so the result is empty.
    if (at < 0 || at + 1 >= fluxo.size())
        return {};
    return fluxo.at(at + 1);
}

QString getVerboAcaoEtapa(const QString &proximaEtapa)
{
    if (proximaEtapa == u"L")
        return QCoreApplication::translate("Etapas", "Lavar");
    if (proximaEtapa == u"S")
        return QCoreApplication::translate("Etapas", "Secar");
    if (proximaEtapa == u"A")
        return QCoreApplication::translate("Etapas", "Passar");
    if (proximaEtapa == u"P")
        return QCoreApplication::translate("Etapas", "Finalizar");
    // Any other code, including R or an empty string, gets the generic verb.
    return QCoreApplication::translate("Etapas", "Avançar");
}

StatusTagSpec::Variant etapaVariant(const QString &code)
{
    const Etapa *etapa = find(code);
    return etapa ? etapa->variant : Variant::Neutral;
}

StatusTagSpec etapaBadge(const QString &code)
{
    // The label here always uses the default language, pt.
    return {getEtapaLabel(code), etapaVariant(code), {}, true};
}

QString etapaDe(const PedidoProduto &peca)
{
    return peca.flgEtapa.isEmpty() ? QStringLiteral("R") : peca.flgEtapa;
}

QString tipoServicoDe(const PedidoProduto &peca)
{
    return peca.flgTipoServico.isEmpty() ? QStringLiteral("LS") : peca.flgTipoServico;
}

} // namespace Etapas
