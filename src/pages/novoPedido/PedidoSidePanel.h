#pragma once

#include <QWidget>

class CustomSelect;
class DatePickerField;
class NovoPedidoForm;
class QLineEdit;
class QPushButton;
class Theme;

// The order entry's side: the dates, collection or delivery with its
// address, and the payment situation of a new order.
class PedidoSidePanel final : public QWidget
{
    Q_OBJECT

public:
    PedidoSidePanel(NovoPedidoForm &form, Theme &theme, QWidget *parent = nullptr);

    QPushButton *entregaButton() const { return m_entrega; }
    CustomSelect *enderecoSelect() const { return m_endereco; }
    DatePickerField *prazoField() const { return m_prazo; }
    void refresh();

Q_SIGNALS:
    void enderecoChosen();
    // "Endereços" or "Cliente": the chosen customer's editor.
    void editClienteRequested();

private:
    QWidget *buildPrazos();
    QWidget *buildEntrega();
    QWidget *buildPagamento();
    void applyIcons();
    void refreshEnderecos();

    NovoPedidoForm &m_form;
    Theme &m_theme;
    QLineEdit *m_emissao = nullptr;
    DatePickerField *m_prazo = nullptr;
    QPushButton *m_retirada = nullptr;
    QPushButton *m_entrega = nullptr;
    QWidget *m_enderecoBox = nullptr;
    CustomSelect *m_endereco = nullptr;
    QPushButton *m_enderecos = nullptr;
    QPushButton *m_editarCliente = nullptr;
};
