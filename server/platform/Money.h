#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Amounts are kept as whole cents; JSON carries reais with two decimals.
namespace Money {

// Cents for a JSON number of reais, rounded half away from zero; none for a
// value that is not a finite number or is too large to be a sensible amount.
std::optional<qint64> centsFromJson(const QJsonValue &value);

QJsonValue toJson(qint64 cents);
QJsonValue toJson(const std::optional<qint64> &cents);
// Reais with a point and two decimals ("1234.50"), for values kept as text.
QString toText(qint64 cents);
// An amount as Brazilians read it in a message: "R$ 1.234,56".
QString toDisplay(qint64 cents);

} // namespace Money
