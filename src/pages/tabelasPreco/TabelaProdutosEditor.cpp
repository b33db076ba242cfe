/*
 * Holds the state of one price table's product editor, without widgets, around a
 * TabelaProdutosModel whose changed signal it forwards. load() fills the model from the price
 * table service. loadAvailable() reads one page of the catalogue and keeps its active products,
 * and offered() subtracts the products the model already holds. Each of load, loadAvailable and
 * save sets a busy flag, emits changed, awaits the service, returns quietly if the editor was
 * deleted meanwhile, then clears the flag and emits changed again. Service errors become a failed
 * signal with a fallback text when the error carries no message.
 */
#include "pages/tabelasPreco/TabelaProdutosEditor.h"

#include "api/ApiError.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QPointer>

TabelaProdutosEditor::TabelaProdutosEditor(TabelaPrecoService &tabelas, ProdutoService &produtos, int codTabelacao,
                                           QObject *parent)
    : QObject(parent)
    , m_tabelas(tabelas)
    , m_produtos(produtos)
    , m_codTabelacao(codTabelacao)
{
    connect(&m_model, &TabelaProdutosModel::changed, this, &TabelaProdutosEditor::changed);
}

QCoro::Task<> TabelaProdutosEditor::load()
{
    // Drops the rows and any pending changes. The catalogue is cleared too, so the next call to
    // loadAvailable() reads it again.
    m_model.clear();
    m_available.clear();
    m_availableLoaded = false;
    m_loading = true;
    Q_EMIT changed();
    QPointer<TabelaProdutosEditor> self(this);
    // Copied to locals before the await, so the call does not depend on members of an editor that
    // may be deleted while suspended.
    TabelaPrecoService &tabelas = m_tabelas;
    const int cod = m_codTabelacao;
    try {
        const Tabelacao tabela = co_await tabelas.getTabelaPrecoById(cod);
        if (!self)
            co_return;
        m_model.setRows(tabela.lstProdutos);
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        Q_EMIT failed(error.message().isEmpty() ? tr("Erro ao carregar produtos") : error.message());
    }
    // Reached after success and after a reported failure, so the loading state always ends unless
    // the editor was deleted.
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> TabelaProdutosEditor::loadAvailable()
{
    // Repeated calls do nothing while a read is in flight or after one succeeded. After a failure
    // the loaded flag stays false, so the next call tries again.
    if (m_availableLoaded || m_loadingAvailable)
        co_return;
    m_loadingAvailable = true;
    Q_EMIT changed();
    QPointer<TabelaProdutosEditor> self(this);
    ProdutoService &produtos = m_produtos;
    ListQuery query;
    query.pageNum = 1;
    // A single page of catalogueSize products; products past it are never offered.
    query.itemsPerPage = catalogueSize;
    try {
        const PagedResult<Produto> page = co_await produtos.getAllProdutos(query);
        if (!self)
            co_return;
        m_available.clear();
        for (const Produto &produto : page.items) {
            // Only products whose isActive is exactly "Y" are kept.
            if (produto.isActive == u"Y")
                m_available.append(produto);
        }
        m_availableLoaded = true;
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        Q_EMIT failed(error.message().isEmpty() ? tr("Erro ao carregar produtos disponíveis") : error.message());
    }
    m_loadingAvailable = false;
    Q_EMIT changed();
}

QList<Produto> TabelaProdutosEditor::offered(const QString &search) const
{
    QList<Produto> result;
    for (const Produto &produto : m_available) {
        if (!m_model.contains(produto.codProduto) &&
            produto.desProduto.contains(search.trimmed(), Qt::CaseInsensitive))
            result.append(produto);
    }
    return result;
}

void TabelaProdutosEditor::add(const Produto &produto)
{
    // A product without a standard price enters with an empty Money as its price.
    m_model.addProduct(produto.codProduto, produto.desProduto, produto.precoPadrao.value_or(Money()));
}

void TabelaProdutosEditor::addAll()
{
    // The offer is computed once before the loop. Each product in it is absent from the model, and
    // the model rejects duplicate codes anyway.
    for (const Produto &produto : offered())
        add(produto);
}

QCoro::Task<bool> TabelaProdutosEditor::save()
{
    // With nothing pending or a save already running, the service is not called and the result is
    // false.
    if (!canSave())
        co_return false;
    m_saving = true;
    Q_EMIT changed();
    QPointer<TabelaProdutosEditor> self(this);
    TabelaPrecoService &tabelas = m_tabelas;
    bool saved = false;
    QString message;
    try {
        // The whole current set of rows is sent, not just the changed ones; a removed product is
        // simply absent from it.
        co_await tabelas.updateProdutos(m_codTabelacao, m_model.writeRows());
        saved = true;
    } catch (const ApiError &error) {
        message = error.message().isEmpty() ? tr("Erro ao salvar produtos") : error.message();
    }
    // The editor is gone, so no member may be touched; only the outcome is returned.
    if (!self)
        co_return saved;
    m_saving = false;
    if (saved)
        m_model.clear();
    else
        Q_EMIT failed(message);
    Q_EMIT changed();
    co_return saved;
}
