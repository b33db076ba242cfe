#pragma once

#include <QDialog>

// The question before the customer is removed or changed while the cart has
// lines: prices depend on the customer's table, so the cart is emptied.
class ClienteTrocaDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Kind
    {
        Removal,
        Change
    };

    ClienteTrocaDialog(Kind kind, int lineCount, QWidget *parent = nullptr);
};
