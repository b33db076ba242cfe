/*
 * Turns a deadline string from the server into the date shown, the whole days left and a tag
 * colour. Both readers parse through serverDateTime, so an unreadable string gives an empty date,
 * no day count and a neutral tag.
 */
#include "pages/producao/PrazoPedido.h"

#include "services/Pedido.h"

#include <cmath>

namespace PrazoPedido {

QString data(const QString &dtaPrazo)
{
    const QDateTime prazo = serverDateTime(dtaPrazo);
    return prazo.isValid() ? prazo.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<int> diasRestantes(const QString &dtaPrazo, const QDateTime &now)
{
    const QDateTime prazo = serverDateTime(dtaPrazo);
    if (!prazo.isValid())
        return std::nullopt;
    constexpr double msPerDay = 24.0 * 60 * 60 * 1000;
    // The division is rounded up. One millisecond to a full 24 h ahead is 1 day, and 23 h overdue
    // is ceil(-0.96) = 0, which is orange rather than red.
    return static_cast<int>(std::ceil(static_cast<double>(now.msecsTo(prazo)) / msPerDay));
}

StatusTagSpec::Variant cor(std::optional<int> dias, Alem alem)
{
    using V = StatusTagSpec::Variant;
    if (!dias)
        return V::Neutral;
    if (*dias < 0)
        return V::Danger;
    if (*dias == 0)
        return V::Orange;
    if (*dias <= 2)
        return V::Warning;
    return alem == Alem::Verde ? V::Success : V::Neutral;
}

} // namespace PrazoPedido
