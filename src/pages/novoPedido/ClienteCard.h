#pragma once

#include <QWidget>

class ClienteService;
class IconLabel;
class NovoPedidoForm;
class QFrame;
class QLabel;
class QToolButton;
class SearchSelect;
class Theme;

// "Dados do Cliente" of the order entry: the customer picker, the button for
// a new customer, and the strip of the chosen one with its price table.
class ClienteCard final : public QWidget
{
    Q_OBJECT

public:
    ClienteCard(NovoPedidoForm &form, ClienteService &clientes, Theme &theme, QWidget *parent = nullptr);

    SearchSelect *picker() const { return m_picker; }
    // Shows the form's customer in the picker and the strip.
    void refresh();

Q_SIGNALS:
    void picked(const QString &value);
    // The picker was cleared or the strip's close button pressed.
    void removeRequested();
    // A new customer, with the name typed in the picker when there is one.
    void createRequested(const QString &nome);

private:
    void refreshStrip();

    NovoPedidoForm &m_form;
    SearchSelect *m_picker = nullptr;
    QToolButton *m_novoCliente = nullptr;
    QFrame *m_strip = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_nome = nullptr;
    QLabel *m_contato = nullptr;
    IconLabel *m_precos = nullptr;
};
