/*
 * Holds the state of one order being typed and drives its loading and saving without widgets.
 * Loading a customer fills its addresses and tables and then loads a price table into the product
 * search. Two generation counters let a newer pick, removal or clear discard what an older await
 * brings back. Saving either keeps the order in the outbox (server away, or the customer itself
 * kept) or sends it. When a send's outcome is unknown, the form waits on the outbox's settled and
 * refused signals under that same key. Changes to the form's own state emit changed, which the
 * page listens to.
 */
#include "pages/novoPedido/NovoPedidoForm.h"

#include "api/ApiError.h"
#include "api/JsonText.h"
#include "api/Outbox.h"
#include "services/ClienteCache.h"
#include "services/PedidoService.h"
#include "services/ServiceCall.h"
#include "services/TabelaPrecoService.h"

#include <QPointer>

// Members are initialised in declaration order, so m_clock is ready before m_openedOn, and
// m_openedOn before m_prazo. The promised date starts two days after the opening day; for example,
// opened on the 10th gives the 12th.
NovoPedidoForm::NovoPedidoForm(Services services, Clock clock, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_clock(std::move(clock))
    , m_search(services.produtos)
    , m_openedOn(m_clock().date())
    , m_prazo(m_openedOn.addDays(2))
{
    connect(&m_cart, &CartModel::changed, this, &NovoPedidoForm::changed);
    Outbox &outbox = m_services.pedidos.outbox();
    // The outbox reports on every entry; settled and refused filter on m_waiting's key, so only
    // this form's unresolved send is acted on.
    connect(&outbox, &Outbox::settled, this, &NovoPedidoForm::settled);
    connect(&outbox, &Outbox::refused, this, &NovoPedidoForm::refused);
}

NovoPedidoForm::~NovoPedidoForm()
{
    // The waiting order's outcome is told by the outbox's listener from now on.
    stopWaiting();
}

void NovoPedidoForm::setMayAdd(bool mayAdd)
{
    if (m_mayAdd == mayAdd)
        return;
    m_mayAdd = mayAdd;
    Q_EMIT changed();
}

QCoro::Task<bool> NovoPedidoForm::loadCliente(int codCliente)
{
    // The customer in view, read again (after its editor saved), stays on
    // screen until the new copy is here, and stays if that read fails.
    const bool rereading = m_cliente && m_cliente->codCliente == codCliente;
    if (!rereading)
        forgetCliente();
    m_codCliente = codCliente;
    // Each call takes a new generation. An await that comes back to a different value was
    // overtaken by another loadCliente, useKeptCliente, removeCliente or clear, and it leaves the
    // form untouched.
    const quint64 generation = ++m_clienteGeneration;
    m_clienteLoading = true;
    Q_EMIT changed();
    // The form can be destroyed during an await; the QPointer is then null and nothing of the form
    // is touched after it.
    QPointer<NovoPedidoForm> self(this);
    std::optional<Cliente> cliente;
    try {
        cliente = co_await m_services.clientes.get(codCliente);
    } catch (const ApiError &) {
        // A failed read ends like a missing customer: the result is false.
        cliente.reset();
    }
    // A later pick, or a removal, took over.
    if (!self || generation != m_clienteGeneration)
        co_return false;
    if (!cliente) {
        // Loading never touches the cart: only a confirmed change of customer empties it.
        m_clienteLoading = false;
        Q_EMIT changed();
        co_return false;
    }
    // applyCliente appends addresses and only fills codes that are unset, so the old copy must be
    // forgotten first. On a reread that happens only now, once the new copy is in hand.
    if (rereading)
        forgetCliente();
    applyCliente(*cliente);
    Q_EMIT changed();
    // The customer shows before its table arrives; canAddProducts stays false until
    // m_clienteLoading drops below.
    if (m_codTabelacao)
        co_await loadTabela(*m_codTabelacao);
    if (!self || generation != m_clienteGeneration)
        co_return false;
    m_clienteLoading = false;
    Q_EMIT changed();
    co_return true;
}

// Keeps the addresses not flagged "N". For the address, the last active one flagged default wins,
// else the first active. For the table, the first one flagged default wins, else the first listed.
// For example, addresses A and B both default give B, and tables T1 and T2 with T2 default give
// T2. This relies on forgetCliente having reset both codes.
void NovoPedidoForm::applyCliente(const Cliente &cliente)
{
    m_cliente = cliente;
    m_clienteKey = cliente.pendingKey;
    for (const Endereco &endereco : std::as_const(cliente.lstEnderecos)) {
        if (endereco.isActive != u"N")
            m_enderecos.append(endereco);
    }
    for (const Endereco &endereco : std::as_const(m_enderecos)) {
        if (endereco.flgEnderecoPadrao == u"Y")
            m_codEndereco = endereco.codEndereco;
    }
    if (!m_codEndereco && !m_enderecos.isEmpty())
        m_codEndereco = m_enderecos.first().codEndereco;
    m_tabelas = cliente.lstTabelacoes;
    for (const ClienteTabelacao &tabela : std::as_const(m_tabelas)) {
        if (tabela.flgPadrao == u"Y" && !m_codTabelacao)
            m_codTabelacao = tabela.codTabelacao;
    }
    if (!m_codTabelacao && !m_tabelas.isEmpty())
        m_codTabelacao = m_tabelas.first().codTabelacao;
}

QCoro::Task<> NovoPedidoForm::useKeptCliente(Cliente cliente)
{
    forgetCliente();
    // A kept customer has no server code yet, so m_codCliente is 0. Its pendingKey, copied into
    // m_clienteKey by applyCliente, makes save keep the order behind the customer's create.
    m_codCliente = 0;
    const quint64 generation = ++m_clienteGeneration;
    m_clienteLoading = true;
    applyCliente(cliente);
    Q_EMIT changed();
    QPointer<NovoPedidoForm> self(this);
    if (m_codTabelacao)
        co_await loadTabela(*m_codTabelacao);
    if (!self || generation != m_clienteGeneration)
        co_return;
    m_clienteLoading = false;
    Q_EMIT changed();
}

// The search's table is cleared first, so no line is priced from the previous table during the
// load. On failure the search gets no table and the loading flag still drops, so lines can be
// added at the products' own prices.
QCoro::Task<> NovoPedidoForm::loadTabela(int codTabelacao)
{
    // This counter is separate from the customer's; forgetCliente bumps it too, so a table load
    // for a forgotten customer drops its answer.
    const quint64 generation = ++m_tabelaGeneration;
    m_tabelaLoading = true;
    m_search.setTabela(std::nullopt);
    Q_EMIT changed();
    QPointer<NovoPedidoForm> self(this);
    std::optional<Tabelacao> tabela;
    try {
        tabela = co_await m_services.tabelasPreco.getTabelaPrecoById(codTabelacao);
    } catch (const ApiError &error) {
        // Prices then come from the products themselves; the strip says so.
        qCWarning(lcServices).noquote() << "Não foi possível carregar a tabela de preços:" << error.message();
    }
    if (!self || generation != m_tabelaGeneration)
        co_return;
    m_search.setTabela(std::move(tabela));
    m_tabelaLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> NovoPedidoForm::chooseTabela(int codTabelacao)
{
    // Nothing is done for the same code while its table is loaded or loading. The same code with
    // no table, after a failed read, is tried again.
    if (m_codTabelacao == codTabelacao && (tabela() || m_tabelaLoading))
        co_return;
    m_codTabelacao = codTabelacao;
    co_await loadTabela(codTabelacao);
}

void NovoPedidoForm::forgetCliente()
{
    m_cliente.reset();
    m_clienteKey.clear();
    m_enderecos.clear();
    m_codEndereco.reset();
    m_tabelas.clear();
    m_codTabelacao.reset();
    // This makes a table load still in flight discard its answer, so an old customer's prices
    // never reach the search.
    ++m_tabelaGeneration;
    m_tabelaLoading = false;
    m_search.setTabela(std::nullopt);
}

void NovoPedidoForm::removeCliente()
{
    // Unlike a plain change of customer, removal always empties the cart and search; the page asks
    // for confirmation before calling this when the cart has lines.
    ++m_clienteGeneration;
    m_clienteLoading = false;
    forgetCliente();
    m_codCliente = 0;
    m_cart.clear();
    m_search.clear();
    Q_EMIT changed();
}

void NovoPedidoForm::setCodEndereco(std::optional<int> codEndereco)
{
    if (m_codEndereco == codEndereco)
        return;
    m_codEndereco = codEndereco;
    Q_EMIT changed();
}

void NovoPedidoForm::setFormaEntrega(const QString &forma)
{
    if (m_formaEntrega == forma)
        return;
    m_formaEntrega = forma;
    // Only "E" carries an address. Switching to any other code, such as "R", drops it, so a later
    // return to "E" asks for the address again in problems().
    if (forma != u"E")
        m_codEndereco.reset();
    Q_EMIT changed();
}

void NovoPedidoForm::setSituacaoPedido(const QString &code)
{
    m_situacaoPedido = code;
    Q_EMIT changed();
}

void NovoPedidoForm::setSituacaoPagamento(const QString &code)
{
    m_situacaoPagamento = code;
    Q_EMIT changed();
}

void NovoPedidoForm::setPrazo(QDate prazo)
{
    if (m_prazo == prazo)
        return;
    m_prazo = prazo;
    Q_EMIT changed();
}

// Returns the new cart row, or -1 when adding is not allowed (no permission, no customer, or a
// customer or table still loading). The price comes from the search's resolvePreco given the
// product's default price. The search is then cleared for the next product.
int NovoPedidoForm::addProduct(const ProductSearch::Result &result)
{
    if (!m_mayAdd || !canAddProducts())
        return -1;
    const int row = m_cart.addPiece(result.codProduto, result.desProduto, QString(),
                                    m_search.resolvePreco(result.codProduto, result.precoPadrao));
    m_search.clear();
    return row;
}

int NovoPedidoForm::addLote()
{
    if (!m_mayAdd || !canAddProducts())
        return -1;
    // A weighed lot takes the loaded table's price per kg, else none; problems() reports the
    // missing price until it is filled in.
    return m_cart.addLote(tabela() ? tabela()->precoTotalKg : std::nullopt);
}

// Each kind of fault is listed once, however many lines have it. For example, two lines with no
// service and one lot weighing 0 give two messages, service first, then lot. Lots are checked on
// weight and price per kg, pieces on price alone.
QStringList NovoPedidoForm::problems() const
{
    QStringList problems;
    if (!m_cliente)
        problems << tr("Selecione um cliente");
    if (m_formaEntrega == u"E" && !m_codEndereco)
        problems << tr("Selecione um endereço");
    if (m_cart.isEmpty())
        problems << tr("Adicione pelo menos um produto");
    bool noService = false;
    bool loteIncomplete = false;
    bool noPrice = false;
    for (const CartItem &item : m_cart.lines()) {
        noService = noService || item.flgTipoServico.isEmpty();
        if (item.isLote())
            loteIncomplete = loteIncomplete || !item.pesoGramas || *item.pesoGramas <= 0 || !item.precoKg
                             || *item.precoKg <= Money();
        else
            noPrice = noPrice || item.preco <= Money();
    }
    if (noService)
        problems << tr("Selecione o tipo de serviço de todos os itens");
    if (loteIncomplete)
        problems << tr("Preencha peso e preço/kg dos lotes por peso");
    if (noPrice)
        problems << tr("Todos os itens devem ter preço maior que zero");
    return problems;
}

// Lots go to pesagens and pieces to produtos. Pieces are numbered from 1 in cart order, skipping
// lots, so piece, lot, piece gives items 1 and 2. The address goes only with delivery "E", and an
// invalid prazo leaves dtaPrazo unset. codCliente is 0 when no customer record is loaded.
NovoPedido NovoPedidoForm::request(const QDateTime &emissao) const
{
    NovoPedido pedido;
    pedido.codCliente = m_cliente ? m_cliente->codCliente : 0;
    if (m_formaEntrega == u"E")
        pedido.codEndereco = m_codEndereco;
    pedido.codTabelacao = m_codTabelacao;
    pedido.valorTotal = m_cart.total();
    pedido.dtaEmissao = emissao;
    if (m_prazo.isValid())
        pedido.dtaPrazo = m_prazo.startOfDay();
    pedido.flgFormaEntrega = m_formaEntrega;
    for (const CartItem &item : m_cart.lines()) {
        if (item.isLote()) {
            // A missing weight goes as 0 and a missing price per kg as an empty Money.
            pedido.pesagens.append({item.pesoGramas.value_or(0), item.precoKg.value_or(Money()), item.preco,
                                    item.flgTipoServico});
            continue;
        }
        PedidoProduto piece;
        piece.item = static_cast<int>(pedido.produtos.size()) + 1;
        piece.codProduto = item.codProduto;
        piece.desProduto = item.desProduto;
        piece.marca = item.marca;
        piece.cor = item.cor;
        piece.descricaoCor = item.descricaoCor;
        piece.urlFoto = item.urlFoto;
        piece.flgTipoServico = item.flgTipoServico;
        piece.preco = item.preco;
        pedido.produtos.append(piece);
    }
    return pedido;
}

// Unlike request, the draft keeps a remembered but unread customer code and the two situation
// codes. Weight and price per kg are filled only for lots.
PedidoDraft NovoPedidoForm::draft() const
{
    PedidoDraft draft;
    // A customer whose record could not be read yet stays the draft's.
    if (codCliente() > 0)
        draft.codCliente = codCliente();
    draft.flgFormaEntrega = m_formaEntrega;
    if (draft.flgFormaEntrega == u"E")
        draft.codEndereco = m_codEndereco;
    draft.codTabelacao = m_codTabelacao;
    draft.flgSituacaoPedido = m_situacaoPedido;
    draft.flgSituacaoPagamento = m_situacaoPagamento;
    draft.dtaPrazo = m_prazo;
    for (const CartItem &item : m_cart.lines()) {
        PedidoDraftProduto line{item.codProduto, item.desProduto, item.marca, item.preco, item.cor,
                                item.descricaoCor, item.urlFoto, item.flgTipoServico, std::nullopt, std::nullopt};
        if (item.isLote()) {
            line.pesoGramas = item.pesoGramas;
            line.precoKg = item.precoKg;
        }
        draft.produtos.append(line);
    }
    return draft;
}

QCoro::Task<Pedido> NovoPedidoForm::save()
{
    // The error carries the first problem, or a generic message when problems() is empty (a save
    // already running, or adding not allowed).
    if (!canSave())
        throw ApiError::server(problems().value(0, tr("Falha ao criar pedido")));
    // The order is taken when it is saved, not when the screen was opened;
    // the key names this save, so a new order never meets an old answer.
    const NovoPedido sent = m_waiting ? m_waiting->sent : request(m_clock());
    const QByteArray key = m_waiting ? m_waiting->key : Outbox::newKey();
    const QString summary = tr("Pedido de %1").arg(m_cliente ? m_cliente->nome : tr("cliente #%1").arg(sent.codCliente));
    // The typed form, as draft JSON, goes along with a kept or corrected order.
    const QByteArray typed = JsonText::serialize(draft().toJson());
    // Keeping applies only to a first save that is not a correction, when the server is away or
    // the customer is itself kept. A kept customer with the server back still goes through the
    // outbox, which is then flushed.
    if (!m_waiting && m_correcting.isEmpty() && (m_services.pedidos.isServerAway() || !m_clienteKey.isEmpty())) {
        // The customer at the desk does not wait for the connection: the
        // order is kept, under a number of this counter's, to go when the
        // server answers again (after the create of a customer kept so).
        const OutboxEntry kept = m_services.pedidos.keepPedido(sent, key, summary, m_clienteKey, typed);
        if (!m_services.pedidos.isServerAway())
            m_services.pedidos.outbox().flush();
        // With no server answer, the order returned is built from the form and carries the
        // outbox's provisional number and this key. The page later matches the outbox's answer by
        // that key.
        Pedido pedido = registered(Pedido(), sent);
        pedido.provisional = kept.provisional;
        pedido.pendingKey = key;
        clear();
        co_return pedido;
    }
    m_saving = true;
    Q_EMIT changed();
    QPointer<NovoPedidoForm> self(this);
    Outbox &outbox = m_services.pedidos.outbox();
    // A refused kept order put back on screen goes in that one's place.
    const QByteArray refused = m_waiting ? QByteArray() : m_correcting;
    try {
        // A waiting resend always goes as a create, even if it began as a correction, because
        // m_correcting was cleared when the waiting started.
        auto creating = refused.isEmpty()
                            ? m_services.pedidos.createPedido(sent, key, summary)
                            : m_services.pedidos.correctPedido(refused, sent, key, summary, typed);
        const Pedido answer = co_await std::move(creating);
        // With the form gone, the answer still reaches the caller, which then acts without the
        // form.
        if (!self)
            co_return answer;
        // The send was answered, so the outbox need not report this key to the form any more.
        outbox.unwatch(key);
        m_saving = false;
        Pedido pedido = registered(answer, sent);
        clear();
        co_return pedido;
    } catch (const ApiError &error) {
        if (self) {
            m_saving = false;
            // A correction took the refused one's place: what is kept now
            // is under its key, if anything.
            if (!refused.isEmpty())
                m_correcting = outbox.isKept(key) ? key : QByteArray();
            // An unknown outcome makes the form wait: the key and request are remembered and the
            // outbox is asked to report on the key. Any other failure drops the waiting and leaves
            // the typed order editable.
            if (Outbox::leftUnknown(error)) {
                m_correcting.clear();
                m_waiting = Waiting{key, sent};
                outbox.watch(key);
            } else {
                stopWaiting();
            }
            Q_EMIT changed();
        }
        // The error is rethrown in every case, so the caller reports it.
        throw;
    }
}

// Only the waiting key is handled. An answer that PedidoService::created cannot turn into an order
// is handled as a refusal carrying that error's message.
void NovoPedidoForm::settled(const OutboxEntry &entry, const QJsonValue &answer)
{
    if (!m_waiting || entry.key != m_waiting->key)
        return;
    const NovoPedido sent = m_waiting->sent;
    Pedido pedido;
    try {
        pedido = registered(PedidoService::created(answer), sent);
    } catch (const ApiError &error) {
        refused(entry, error.message());
        return;
    }
    // clear also stops the waiting; registeredLater then lets the page show the order.
    clear();
    Q_EMIT registeredLater(pedido);
}

// Also reached from settled when the answer cannot be read.
void NovoPedidoForm::refused(const OutboxEntry &entry, const QString &message)
{
    if (!m_waiting || entry.key != m_waiting->key)
        return;
    // The order stays typed, to be corrected and saved as a new one.
    stopWaiting();
    Q_EMIT changed();
    Q_EMIT refusedLater(message.isEmpty() ? tr("Falha ao criar pedido") : message);
}

// Does nothing when no order waits.
void NovoPedidoForm::stopWaiting()
{
    if (m_waiting)
        m_services.pedidos.outbox().unwatch(m_waiting->key);
    m_waiting.reset();
}

// Ignored during a save, so a save in progress never finds its form cleared under it.
void NovoPedidoForm::startNew()
{
    if (m_saving)
        return;
    clear();
}

// Fills only what the answer lacks, from the sent request, the loaded customer and the cart: empty
// dates, a 0 customer, an empty name, a zero total and no lines. Must run before clear(), which
// empties the cart and customer it reads.
Pedido NovoPedidoForm::registered(Pedido answer, const NovoPedido &sent) const
{
    if (answer.dtaEmissao.isEmpty())
        answer.dtaEmissao = sent.dtaEmissao.toString(Qt::ISODate);
    if (answer.dtaPrazo.isEmpty() && sent.dtaPrazo)
        answer.dtaPrazo = sent.dtaPrazo->toString(Qt::ISODate);
    if (answer.codCliente == 0)
        answer.codCliente = sent.codCliente;
    if (answer.nomeCliente.isEmpty() && m_cliente)
        answer.nomeCliente = m_cliente->nome;
    if (answer.valorTotal.isZero())
        answer.valorTotal = sent.valorTotal;
    if (answer.lstProdutos.isEmpty()) {
        int position = 0;
        for (const CartItem &item : m_cart.lines()) {
            PedidoProduto line;
            line.item = ++position;
            line.codProduto = item.codProduto;
            line.desProduto = item.desProduto;
            line.nome = item.desProduto;
            line.marca = item.marca;
            line.cor = item.cor;
            line.descricaoCor = item.descricaoCor;
            line.urlFoto = item.urlFoto;
            // Rebuilt lines number every cart line from 1, lots included, and an empty service
            // becomes "LS".
            line.flgTipoServico = item.flgTipoServico.isEmpty() ? QStringLiteral("LS") : item.flgTipoServico;
            line.preco = item.preco;
            line.isActive = QStringLiteral("Y");
            answer.lstProdutos.append(line);
        }
    }
    return answer;
}

// Resets everything but m_prazo and m_openedOn, back to collection "R", payment "P" and order "E".
// Bumping the customer generation makes any customer load in flight discard its answer.
void NovoPedidoForm::clear()
{
    ++m_clienteGeneration;
    m_clienteLoading = false;
    forgetCliente();
    m_codCliente = 0;
    m_cart.clear();
    m_search.clear();
    m_formaEntrega = QStringLiteral("R");
    m_situacaoPagamento = QStringLiteral("P");
    m_situacaoPedido = QStringLiteral("E");
    m_correcting.clear();
    stopWaiting();
    Q_EMIT changed();
}
