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
class ClienteCard;
class PedidoSidePanel;
class TabelasCard;
class CepService;
class EmpresaConfigService;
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
class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;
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
        EmpresaConfigService &empresaConfig;
        PedidoDraftService &drafts;
        KeyValueStore &localStore;
    };
    // Asks before the cart is emptied by a change of customer.
    using Confirm = std::function<bool(ClienteTrocaDialog::Kind kind, int lineCount, QWidget *parent)>;
    using FileChooser = std::function<QString(QWidget *parent)>;
    // Asks before a cash payment of an order kept while the server is away.
    using ConfirmCash = std::function<bool(const Pedido &pedido, QWidget *parent)>;

    NovoPedidoPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~NovoPedidoPage() override;

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setConfirmCash(ConfirmCash confirm) { m_confirmCash = std::move(confirm); }

    NovoPedidoForm &form() { return *m_form; }
    PedidoDraftKeeper &drafts() { return *m_drafts; }
    DraftPromptDialog *draftPrompt() const { return m_prompt; }
    CartView *cartView() const { return m_cart; }
    SearchSelect *clientePicker() const { return picker(); }
    QPushButton *saveButton() const { return m_save; }
    // The note shown while the saved order waits for the server's answer.
    QFrame *waitingNotice() const { return m_waiting; }
    QPushButton *entregaButton() const;
    CustomSelect *enderecoSelect() const;
    DatePickerField *prazoField() const;
    PedidoRegistradoModal *registeredDialog() const { return m_registered; }
    EtiquetasPedidoModal *etiquetasDialog() const;
    QStringList warnings() const;

    // The customer chosen in the picker (or put back from elsewhere).
    QCoro::Task<> pickCliente(int codCliente);
    QCoro::Task<> save();
    // A refused order kept while the server was away, put back on screen to
    // be corrected and sent in its place.
    QCoro::Task<> correct(QByteArray key);
    // Attaches a picture file to a piece; the line keeps going without one
    // when the upload fails.
    QCoro::Task<> attachPhoto(QString lineId, QString path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildWaitingNotice(QWidget *parent);
    void buildShortcuts();
    void applyAccess();
    void refresh();
    SearchSelect *picker() const;
    // The customer picked: loads it, asking first when that empties the cart.
    void choose(int codCliente);
    void showChosenCliente();
    bool confirmEmptying(ClienteTrocaDialog::Kind kind);
    void removeCliente();
    void openEditor(bool withCliente, int step, const QString &nome);
    void showRegistered(const Pedido &pedido);
    void openCobranca(const Pedido &pedido);
    void openEtiquetas(const Pedido &pedido);
    void openRecibo(const Pedido &pedido);
    // Cash for an order kept while the server is away: kept behind it.
    void chargeCash(const Pedido &pedido);
    void refreshPrompt();

    ScreenContext m_context;
    Services m_services;
    PagePermissions *m_permissions;
    NovoPedidoForm *m_form;
    PedidoDraftKeeper *m_drafts;
    QPointer<DraftPromptDialog> m_prompt;
    Confirm m_confirm;
    ConfirmCash m_confirmCash;
    FileChooser m_chooseFile;
    QStackedLayout *m_stack;
    QBoxLayout *m_columns;
    ClienteCard *m_cliente;
    TabelasCard *m_tabelas;
    PedidoSidePanel *m_side;
    QLabel *m_noView;
    QLabel *m_noAdd;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QFrame *m_warnings;
    QLabel *m_warningText;
    QFrame *m_waiting;
    QLabel *m_waitingText;
    CartView *m_cart;
    QPointer<PedidoRegistradoModal> m_registered;
    QPointer<EtiquetasPedidoModal> m_etiquetas;
};
