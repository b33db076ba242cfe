#pragma once

#include "services/PagamentoRecords.h"

#include <QDialog>
#include <functional>

class Theme;

// "Detalhes da Transação": one transaction, caption over value, and for an
// order payment the way to its order.
class TransacaoDetalhesDialog final : public QDialog
{
    Q_OBJECT

public:
    // openOrder opens the order details read-only; without it there is no way there.
    TransacaoDetalhesDialog(const TransacaoPagamento &transacao, Theme &theme,
                            std::function<void(int rol)> openOrder, QWidget *parent = nullptr);
};
