#pragma once

#include "components/StatusTagSpec.h"

#include <QString>
#include <QStringList>

struct PedidoProduto;

// The production stages of a piece (R, L, S, A, P) and the sequence that each
// service type goes through. Pure rules: the screens that move pieces and the
// conference that checks them share them.
namespace Etapas {

// The stage codes in their fixed order.
QStringList codes();

// The label of a stage in "pt" or "en"; an unknown code or language gives the
// code itself.
QString getEtapaLabel(const QString &code, const QString &language = QStringLiteral("pt"));

// The stages a service type goes through, from R to P; empty for an unknown type.
QStringList fluxoEtapas(const QString &tipoServico);

// The stage after the current one in the service type's sequence; empty when
// the type is unknown, the stage is not in its sequence, or it is the last one.
QString getProximaEtapa(const QString &tipoServico, const QString &etapa);

// The verb of the action that leads to the next stage ("Lavar", "Finalizar").
QString getVerboAcaoEtapa(const QString &proximaEtapa);

// The badge hue of a stage, drawn through the theme's pill palette.
StatusTagSpec::Variant etapaVariant(const QString &code);
StatusTagSpec etapaBadge(const QString &code);

// A piece's stage (R when it has none) and service type (LS when it has none).
QString etapaDe(const PedidoProduto &peca);
QString tipoServicoDe(const PedidoProduto &peca);

} // namespace Etapas
