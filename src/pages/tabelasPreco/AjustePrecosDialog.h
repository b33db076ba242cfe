#pragma once

#include "common/Money.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

// "Ajustar Preços em Lote": a percentage up or down over every price of a
// table, with a preview of the totals.
class AjustePrecosDialog final : public QDialog
{
    Q_OBJECT

public:
    AjustePrecosDialog(QList<Money> prices, QWidget *parent = nullptr);

    // The signed percentage in hundredths (-1000 is 10 % down).
    int signedHundredths() const;
    void setIncrease(bool increase);
    void setPercent(double percent);

Q_SIGNALS:
    void applied(int signedHundredths);

private:
    void refresh();

    QList<Money> m_prices;
    bool m_increase = true;
    QPushButton *m_up;
    QPushButton *m_down;
    QLabel *m_label;
    QDoubleSpinBox *m_percent;
    QLabel *m_current;
    QLabel *m_differenceLabel;
    QLabel *m_difference;
    QLabel *m_next;
    QPushButton *m_apply;
};
