#pragma once

#include "pages/novoPedido/CartModel.h"
#include "pages/novoPedido/ProductSearch.h"
#include "services/Cliente.h"
#include "services/NovoPedido.h"
#include "services/Pedido.h"
#include "services/PedidoDraft.h"
#include "services/Tabelacao.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class ClienteCache;
class PedidoService;
class ProdutoService;
class TabelaPrecoService;
struct OutboxEntry;

// The order being entered, without its widgets: the customer with its
// addresses and price tables, the cart, the promised date, collection or
// delivery, what still stands in the way of saving, and the save itself.
class NovoPedidoForm final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ClienteCache &clientes;
        TabelaPrecoService &tabelasPreco;
        ProdutoService &produtos;
        PedidoService &pedidos;
    };
    using Clock = std::function<QDateTime()>;

    NovoPedidoForm(Services services, Clock clock = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~NovoPedidoForm() override;

    CartModel &cart() { return m_cart; }
    ProductSearch &search() { return m_search; }

    void setMayAdd(bool mayAdd);
    bool mayAdd() const { return m_mayAdd; }
    // Lines go in only with a customer whose prices are known.
    bool canAddProducts() const { return m_cliente && !m_clienteLoading && !m_tabelaLoading; }

    // The customer and what comes with it.
    const std::optional<Cliente> &cliente() const { return m_cliente; }
    // The customer the order is for: the one shown, else the one last asked
    // for (a restored draft's whose record could not be read); 0 for none.
    int codCliente() const { return m_cliente ? m_cliente->codCliente : m_codCliente; }
    bool isClienteLoading() const { return m_clienteLoading; }
    // Loads the customer with its default address and table; false when it
    // could not be read (the customer is then removed).
    QCoro::Task<bool> loadCliente(int codCliente);
    // A customer kept on this counter while the server was away: the order
    // waits for its create and goes with the code the server gives it.
    QCoro::Task<> useKeptCliente(Cliente cliente);
    // Forgets the customer, its addresses and tables, the cart and the search.
    void removeCliente();
    const QList<Endereco> &enderecos() const { return m_enderecos; }
    std::optional<int> codEndereco() const { return m_codEndereco; }
    void setCodEndereco(std::optional<int> codEndereco);
    const QList<ClienteTabelacao> &tabelas() const { return m_tabelas; }
    std::optional<int> codTabelacao() const { return m_codTabelacao; }
    bool isTabelaLoading() const { return m_tabelaLoading; }
    // The loaded table; none while it loads or when it could not be read.
    const std::optional<Tabelacao> &tabela() const { return m_search.tabela(); }
    // Another table for new lines; lines already in the cart keep their prices.
    QCoro::Task<> chooseTabela(int codTabelacao);

    const QString &formaEntrega() const { return m_formaEntrega; }
    // Leaving "E" forgets the chosen address.
    void setFormaEntrega(const QString &forma);
    const QString &situacaoPedido() const { return m_situacaoPedido; }
    void setSituacaoPedido(const QString &code);
    const QString &situacaoPagamento() const { return m_situacaoPagamento; }
    void setSituacaoPagamento(const QString &code);
    QDate prazo() const { return m_prazo; }
    void setPrazo(QDate prazo);
    // The day the form was opened, for the "Data de emissão" field.
    QDate emissao() const { return m_openedOn; }

    // Adds the chosen search result at the price rule's price.
    int addProduct(const ProductSearch::Result &result);
    int addLote();

    // What stands in the way of saving, in the order the screen lists it.
    QStringList problems() const;
    bool isSaving() const { return m_saving; }
    bool canSave() const { return !m_saving && (m_waiting || (m_mayAdd && problems().isEmpty())); }
    // The order saved whose outcome the server has not told yet: it stays on
    // screen as it was saved, unchangeable (saving again sends it again under
    // its key), until the answer comes (registeredLater, refusedLater).
    bool isWaiting() const { return m_waiting.has_value(); }
    // Leaves the waiting order to the outbox, whose listener tells its
    // outcome, and starts a new, empty order.
    void startNew();
    // What is typed, as a draft keeps it.
    PedidoDraft draft() const;
    // The refused kept order put back on screen to be corrected: saving sends
    // the correction in its place.
    void setCorrecting(const QByteArray &refusedKey) { m_correcting = refusedKey; }
    bool isCorrecting() const { return !m_correcting.isEmpty(); }
    // The order as it would be sent now, emitted at the given moment.
    NovoPedido request(const QDateTime &emissao) const;
    // Sends the order under a key made now (the waiting order under its own);
    // the registered order, completed from the form where the answer lacks
    // it. On failure (rethrown) the form is left as it was, and waiting when
    // the outcome is unknown.
    QCoro::Task<Pedido> save();
    // A fresh form for the next order; the promised date stays.
    void clear();

Q_SIGNALS:
    // Anything of the form changed (the cart has its own signals too).
    void changed();
    // The waiting order's answer came in the outbox's own send.
    void registeredLater(const Pedido &pedido);
    void refusedLater(const QString &message);

private:
    QCoro::Task<> loadTabela(int codTabelacao);
    void forgetCliente();
    void applyCliente(const Cliente &cliente);
    Pedido registered(Pedido answer, const NovoPedido &sent) const;
    void settled(const OutboxEntry &entry, const QJsonValue &answer);
    void refused(const OutboxEntry &entry, const QString &message);
    void stopWaiting();

    struct Waiting
    {
        QByteArray key;
        NovoPedido sent;
    };

    Services m_services;
    Clock m_clock;
    CartModel m_cart;
    ProductSearch m_search;
    bool m_mayAdd = false;
    std::optional<Cliente> m_cliente;
    int m_codCliente = 0;
    QByteArray m_clienteKey;
    QByteArray m_correcting;
    bool m_clienteLoading = false;
    quint64 m_clienteGeneration = 0;
    QList<Endereco> m_enderecos;
    std::optional<int> m_codEndereco;
    QList<ClienteTabelacao> m_tabelas;
    std::optional<int> m_codTabelacao;
    bool m_tabelaLoading = false;
    quint64 m_tabelaGeneration = 0;
    QString m_formaEntrega = QStringLiteral("R");
    QString m_situacaoPedido = QStringLiteral("E");
    QString m_situacaoPagamento = QStringLiteral("P");
    QDate m_openedOn;
    QDate m_prazo;
    bool m_saving = false;
    std::optional<Waiting> m_waiting;
};
