#pragma once

#include "services/Pedido.h"

#include <QString>
#include <QStringList>

// How the order screens write dates, ages, users and weight lots.
namespace PedidoTexts {
// "05 mar. 2026 14:30" (pt-BR, local time); "—" when missing.
QString dateTime(const QString &serverText);
// "05/03/2026"; empty when missing.
QString date(const QString &serverText);
// "há menos de 1 hora", "há 3 horas", "há 1 dia", ...
QString age(double hours);
// "Ana", or "3 usuários envolvidos (Ana, Bia...)".
QString users(const QStringList &names);
// A weight lot: "2.500 kg @ R$ 10.00/kg" in the details, "2.500 kg @ R$10.00/kg"
// on the receipt; "?" stands for an unknown weight.
QString weightLot(const PedidoProduto &line, bool receipt);
// "1 peça", "3 peças".
QString pieces(qsizetype count);
} // namespace PedidoTexts
