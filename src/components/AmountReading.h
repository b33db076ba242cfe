#pragma once

#include <QLabel>

class QLineEdit;

// Under a money field, what the typed text was read as, shown whenever a
// reader could take it two ways: "1.500" is one thousand five hundred reais
// by the shop's rules, but a point also reads as a decimal point. Hidden
// otherwise, so a price a thousand times too high cannot go through unseen.
class AmountReading final : public QLabel
{
    Q_OBJECT

public:
    AmountReading(QLineEdit *field, QWidget *parent = nullptr);

private:
    void refresh(const QString &text);
};
