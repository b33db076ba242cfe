/*
 * Keeps a label under a money field in step with its text. It shows how Money::parse read the text
 * only when that text has a point and no comma, for example "Lido como R$ 1.500,00" for "1.500".
 */
#include "components/AmountReading.h"

#include "common/Money.h"

#include <QLineEdit>

AmountReading::AmountReading(QLineEdit *field, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("amountReading"));
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: #d97706; font-size: 11px; font-weight: 600;"));
    connect(field, &QLineEdit::textChanged, this, &AmountReading::refresh);
    // Reads the field's current text at once, so a field filled before construction is reported
    // too.
    refresh(field->text());
}

void AmountReading::refresh(const QString &text)
{
    const std::optional<Money> amount = Money::parse(text);
    // With a comma the points can only group thousands.
    const bool ambiguous = amount && text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(','));
    setText(ambiguous ? tr("Lido como %1").arg(amount->toString()) : QString());
    setVisible(ambiguous);
}
