#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

// An amount of Brazilian reais in whole cents. Every record, form and total
// holds money this way, so sums never drift; the server's JSON carries decimal
// reais, converted once where a record is read or written.
class Money
{
public:
    constexpr Money() = default;

    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // Reais to the nearest cent, halves away from zero; not-a-number and
    // infinities give zero, amounts beyond the largest one are clamped.
    static Money fromReais(double reais);
    // A JSON number (or a numeric text) of reais; anything else is zero.
    static Money fromJson(const QJsonValue &value);
    // What a person types in a money field, read the Brazilian way: "12,5" is
    // 12,50, "1.234,56" and "1.000" have thousands points, "12.50" (a point
    // and not three digits after it) is a decimal point, and amounts with more
    // than two decimals are rounded to the cent, halves up. Empty, negative,
    // non-numeric and exponent texts, and amounts of a trillion reais or more,
    // are refused.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 cents() const { return m_cents; }
    double toReais() const { return static_cast<double>(m_cents) / 100.0; }
    QJsonValue toJson() const { return toReais(); }

    // "R$ 1.234,56" with a no-break space; negative amounts start with "-".
    QString toString() const;
    // "1234,56": the text a money field shows for editing.
    QString toInputText() const;
    // "1234.56": plain decimal with a point.
    QString toDecimalText() const;

    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }

    // The amount times a factor (a weight, a percentage), rounded to the cent.
    Money multipliedBy(double factor) const;

    constexpr Money operator+(Money other) const { return Money(m_cents + other.m_cents); }
    constexpr Money operator-(Money other) const { return Money(m_cents - other.m_cents); }
    constexpr Money operator-() const { return Money(-m_cents); }
    constexpr Money operator*(qint64 quantity) const { return Money(m_cents * quantity); }
    constexpr Money &operator+=(Money other)
    {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_cents -= other.m_cents;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 cents)
        : m_cents(cents)
    {
    }

    qint64 m_cents = 0;
};

Q_DECLARE_METATYPE(Money)
