#include "platform/Money.h"

#include <QLocale>

#include <cmath>

namespace Money {

namespace {
// Ten thousand million reais is far above anything a shop handles and keeps
// the double -> cents conversion exact.
constexpr double kMaxReais = 1e10;
} // namespace

std::optional<qint64> centsFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double reais = value.toDouble();
    if (!std::isfinite(reais) || std::fabs(reais) > kMaxReais)
        return std::nullopt;
    return static_cast<qint64>(std::llround(reais * 100.0));
}

QJsonValue toJson(qint64 cents)
{
    // Division of an exact integer by 100 gives the nearest double to the
    // two-decimal amount, which serialises back to that amount.
    return QJsonValue(static_cast<double>(cents) / 100.0);
}

QJsonValue toJson(const std::optional<qint64> &cents)
{
    return cents ? toJson(*cents) : QJsonValue(QJsonValue::Null);
}

QString toText(qint64 cents)
{
    const qint64 whole = std::abs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString toDisplay(qint64 cents)
{
    const qint64 whole = std::abs(cents);
    return QStringLiteral("%1R$ %2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(),
             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(whole / 100))
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace Money
