#pragma once

#include "components/StatusTagSpec.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// An order's deadline as the production screens show it: the date, and the
// days left (the time from now to the deadline in days, rounded up) that
// colour it.
namespace PrazoPedido {

using Clock = std::function<QDateTime()>;

// day/month/year in two, two and four digits; empty without a readable deadline.
QString data(const QString &dtaPrazo);
std::optional<int> diasRestantes(const QString &dtaPrazo, const QDateTime &now);

// How the days left colour a deadline: below 0 red, 0 orange, 1 or 2 amber;
// beyond that green on queue cards, neutral in lists. Without a deadline: neutral.
enum class Alem { Verde, Neutro };
StatusTagSpec::Variant cor(std::optional<int> dias, Alem alem = Alem::Verde);

} // namespace PrazoPedido
