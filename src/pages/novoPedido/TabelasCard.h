#pragma once

#include <QList>
#include <QWidget>

class NovoPedidoForm;
class QButtonGroup;
class QFrame;
class QLabel;
class QVBoxLayout;

// "Tabela de Preços" of the order entry: the chosen customer's price tables,
// one to pick; hidden while the customer has none.
class TabelasCard final : public QWidget
{
    Q_OBJECT

public:
    explicit TabelasCard(NovoPedidoForm &form, QWidget *parent = nullptr);

    void refresh();

private:
    NovoPedidoForm &m_form;
    QFrame *m_tabelasCard = nullptr;
    QLabel *m_tabelasLoading = nullptr;
    QVBoxLayout *m_tabelasRows = nullptr;
    QButtonGroup *m_tabelasGroup = nullptr;
    QList<int> m_tabelasShown;
};
