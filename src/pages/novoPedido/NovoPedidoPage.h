#pragma once

#include "pages/ScreenContext.h"
#include "pages/novoPedido/ClienteTrocaDialog.h"
#include "pages/novoPedido/DraftPromptDialog.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class CartView;
class CepService;
class ClienteCache;
class ClienteService;
class CustomSelect;
class DatePickerField;
class EtiquetasPedidoModal;
class KeyValueStore;
class NovoPedidoForm;
class PedidoDraftKeeper;
class PedidoDraftService;
class PagamentoService;
class PagePermissions;
class PedidoService;
class ProdutoService;
class QBoxLayout;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class SearchSelect;
class StorageService;
class TabelaPrecoService;
struct Cliente;
struct Pedido;

// The page "Novo Pedido": the counter takes an order — customer, price
// table, pieces and weight lots, promised date, collection or delivery —
// saves it and is offered to charge it and print its labels.
class NovoPedidoPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        ClienteService &clientes;
        ClienteCache &clienteCache;
        TabelaPrecoService &tabelasPreco;
        ProdutoService &produtos;
        PedidoService &pedidos;
        PagamentoService &pagamentos;
        StorageService &storage;
        CepService &cep;
        PedidoDraftService &drafts;
        KeyValueStore &localStore;
    };
    // Asks before the cart is emptied by a change of customer.
    using Confirm = std::function<bool(ClienteTrocaDialog::Kind kind, int lineCount, QWidget *parent)>;
    using FileChooser = std::function<QString(QWidget *parent)>;

    NovoPedidoPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~NovoPedidoPage() override;

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    NovoPedidoForm &form() { return *m_form; }
    PedidoDraftKeeper &drafts() { return *m_drafts; }
    DraftPromptDialog *draftPrompt() const { return m_prompt; }
    CartView *cartView() const { return m_cart; }
    SearchSelect *clientePicker() const { return m_picker; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *entregaButton() const { return m_entrega; }
    CustomSelect *enderecoSelect() const { return m_endereco; }
    DatePickerField *prazoField() const { return m_prazo; }
    PedidoRegistradoModal *registeredDialog() const { return m_registered; }
    EtiquetasPedidoModal *etiquetasDialog() const;
    QStringList warnings() const;

    // The customer chosen in the picker (or put back from elsewhere).
    QCoro::Task<> pickCliente(int codCliente);
    QCoro::Task<> save();
    // Attaches a picture file to a piece; the line keeps going without one
    // when the upload fails.
    QCoro::Task<> attachPhoto(QString lineId, QString path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCliente();
    QWidget *buildTabelas();
    QWidget *buildPrazos();
    QWidget *buildEntrega();
    QWidget *buildPagamento();
    void buildShortcuts();
    void applyAccess();
    void applyIcons();
    void refresh();
    void refreshStrip();
    void refreshTabelas();
    void refreshEnderecos();
    bool confirmEmptying(ClienteTrocaDialog::Kind kind);
    void removeCliente();
    void openEditor(bool withCliente, int step, const QString &nome);
    void showRegistered(const Pedido &pedido);
    void openCobranca(const Pedido &pedido);
    void openEtiquetas(const Pedido &pedido);
    void refreshPrompt();

    ScreenContext m_context;
    Services m_services;
    PagePermissions *m_permissions;
    NovoPedidoForm *m_form;
    PedidoDraftKeeper *m_drafts;
    QPointer<DraftPromptDialog> m_prompt;
    Confirm m_confirm;
    FileChooser m_chooseFile;
    QStackedLayout *m_stack;
    QBoxLayout *m_columns;
    QWidget *m_side;
    QLabel *m_noView;
    QLabel *m_noAdd;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QFrame *m_warnings;
    QLabel *m_warningText;
    SearchSelect *m_picker;
    QToolButton *m_novoCliente;
    QFrame *m_strip;
    QLabel *m_badge;
    QLabel *m_nome;
    QLabel *m_contato;
    QLabel *m_precos;
    QFrame *m_tabelasCard;
    QLabel *m_tabelasLoading;
    QVBoxLayout *m_tabelasRows;
    QButtonGroup *m_tabelasGroup;
    QList<int> m_tabelasShown;
    CartView *m_cart;
    QLineEdit *m_emissao;
    DatePickerField *m_prazo;
    QPushButton *m_retirada;
    QPushButton *m_entrega;
    QWidget *m_enderecoBox;
    CustomSelect *m_endereco;
    QPushButton *m_enderecos;
    QPushButton *m_editarCliente;
    QPointer<PedidoRegistradoModal> m_registered;
    QPointer<EtiquetasPedidoModal> m_etiquetas;
};
