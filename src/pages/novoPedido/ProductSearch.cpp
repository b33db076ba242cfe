/*
 * A list model of product search results with two sources. When a price table is set and
 * searchesTable() holds, the text filters the table's rows locally at once. Otherwise typing is
 * held back by m_delay and the catalogue is asked through ProdutoService. Each text change or
 * clear bumps m_generation, which lets an answer for older text be dropped. m_resultsGeneration
 * records which text the shown results belong to, which is what pickForEnter checks. Prices go
 * through the table when one is set.
 */
#include "pages/novoPedido/ProductSearch.h"

#include "api/ApiError.h"
#include "services/ProdutoService.h"

#include <QPointer>

#include <algorithm>

namespace {
// Only positive integers count as codes: "12" gives 12, while "0", "-3" and "12a" give none.
std::optional<int> productCode(const QString &text)
{
    bool ok = false;
    const int code = text.toInt(&ok);
    return ok && code > 0 ? std::optional<int>(code) : std::nullopt;
}
} // namespace

ProductSearch::ProductSearch(ProdutoService &produtos, QObject *parent)
    : QAbstractListModel(parent)
    , m_produtos(produtos)
{
    // Single-shot, so each start restarts the wait and the catalogue is asked only after typing
    // pauses.
    m_delay.setSingleShot(true);
    m_delay.setInterval(kCatalogueDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] { searchCatalogue(); });
}

int ProductSearch::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_results.size());
}

QVariant ProductSearch::data(const QModelIndex &index, int role) const
{
    // Indexes that are invalid or that have a parent get no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Result &result = m_results.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return result.desProduto;
    case CodProdutoRole:
        return result.codProduto;
    case PrecoTextRole:
        return result.preco.toString();
    case PrecoPadraoTextRole:
        // Only with a table, and only when the resolved price differs from the standard one, with
        // a missing standard counted as Money(). For example, 8,00 against 10,00 returns "10,00".
        // An empty string means no struck price, which is what the delegate tests.
        if (m_tabela && result.preco != result.precoPadrao.value_or(Money()))
            return result.precoPadrao.value_or(Money()).toString();
        return QString();
    case HighlightedRole:
        return index.row() == m_highlighted;
    default:
        return {};
    }
}

// m_lowered holds the table's descriptions in lower case, at the same positions as the rows, so
// searchTable can index both with one i. This is where that list is rebuilt, and the shown results
// are left as they are.
void ProductSearch::setTabela(std::optional<Tabelacao> tabela)
{
    m_tabela = std::move(tabela);
    m_lowered.clear();
    if (m_tabela) {
        m_lowered.reserve(m_tabela->lstProdutos.size());
        for (const TabelacaoProduto &row : std::as_const(m_tabela->lstProdutos))
            m_lowered.append(row.desProduto.toLower());
    }
}

Money ProductSearch::resolvePreco(int codProduto, std::optional<Money> precoPadrao) const
{
    // Without a table this is the product's own price, or Money() when it has none.
    return m_tabela ? m_tabela->resolvePreco(codProduto, precoPadrao) : precoPadrao.value_or(Money());
}

ProductSearch::Result ProductSearch::fromProduto(int codProduto, const QString &desProduto,
                                                 std::optional<Money> precoPadrao) const
{
    return {codProduto, desProduto, precoPadrao, resolvePreco(codProduto, precoPadrao)};
}

void ProductSearch::setText(const QString &text)
{
    m_text = text;
    ++m_generation; // whatever the catalogue answers for an older text is dropped
    // The table is searched at once, and the pending catalogue search is stopped so it cannot fire
    // afterwards.
    if (searchesTable()) {
        m_delay.stop();
        searchTable();
        return;
    }
    // Blank text empties the results and turns off the searching state without asking the
    // catalogue.
    if (text.trimmed().isEmpty()) {
        m_delay.stop();
        setSearching(false);
        setResults({}, -1);
        return;
    }
    m_delay.start();
}

void ProductSearch::focused()
{
    // Checks the untrimmed text, so a field holding only spaces does not list the whole table.
    if (searchesTable() && m_text.isEmpty()) {
        QList<Result> all;
        all.reserve(m_tabela->lstProdutos.size());
        for (const TabelacaoProduto &row : std::as_const(m_tabela->lstProdutos))
            all.append(fromProduto(row.codProduto, row.desProduto, row.precoPadrao));
        // Lists every table row and highlights the first.
        setResults(std::move(all), 0);
    }
}

void ProductSearch::clear()
{
    m_text.clear();
    ++m_generation;
    m_delay.stop();
    setSearching(false);
    setResults({}, -1);
}

void ProductSearch::searchTable()
{
    const QString needle = m_text.trimmed().toLower();
    if (needle.isEmpty()) {
        setResults({}, -1);
        return;
    }
    // A row matches when its description contains the text or when its code equals the text read
    // as a number. For example, "12" matches code 12 and "Camisa 12".
    const std::optional<int> code = productCode(needle);
    QList<Result> found;
    const QList<TabelacaoProduto> &rows = m_tabela->lstProdutos;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TabelacaoProduto &row = rows.at(i);
        if (m_lowered.at(i).contains(needle) || (code && row.codProduto == *code))
            found.append(fromProduto(row.codProduto, row.desProduto, row.precoPadrao));
    }
    // Typing alone does not move the highlight.
    const int keep = found.isEmpty() ? -1 : std::clamp(m_highlighted, 0, static_cast<int>(found.size()) - 1);
    setResults(std::move(found), keep);
}

QCoro::Task<> ProductSearch::searchCatalogue()
{
    const QString text = m_text.trimmed();
    const quint64 generation = m_generation;
    // The object can be destroyed while a request is awaited, so self is checked after each await.
    QPointer<ProductSearch> self(this);
    setSearching(true);
    QList<Result> found;
    try {
        bool done = false;
        if (const std::optional<int> code = productCode(text)) {
            try {
                const Produto produto = co_await m_produtos.getProdutoById(*code);
                if (!self)
                    co_return;
                // A code at or below 0 adds nothing, but still counts as answered, so no
                // description search follows.
                if (produto.codProduto > 0)
                    found.append(fromProduto(produto.codProduto, produto.desProduto, produto.precoPadrao));
                done = true;
            } catch (const ApiError &) {
                // Read by description instead.
            }
        }
        if (!done && self) {
            const QList<Produto> produtos = co_await m_produtos.searchProdutos(text);
            if (!self)
                co_return;
            for (const Produto &produto : produtos)
                found.append(fromProduto(produto.codProduto, produto.desProduto, produto.precoPadrao));
        }
    } catch (const ApiError &) {
        found.clear();
    }
    // An answer for text that has since changed is dropped.
    if (!self || generation != m_generation)
        co_return;
    m_resultsGeneration = generation;
    setSearching(false);
    // A catalogue answer always highlights its first row.
    setResults(std::move(found), 0);
}

// Resets the whole model, forces the highlight to -1 on an empty list, and emits highlightChanged
// even when the row is the same.
void ProductSearch::setResults(QList<Result> results, int highlighted)
{
    beginResetModel();
    m_results = std::move(results);
    m_highlighted = m_results.isEmpty() ? -1 : highlighted;
    endResetModel();
    Q_EMIT highlightChanged(m_highlighted);
}

void ProductSearch::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    Q_EMIT searchingChanged(searching);
}

void ProductSearch::moveHighlight(int delta)
{
    // The highlight stays inside the list. For example, -1 moved by +1 gives 0, and 0 moved by -1
    // stays 0.
    if (m_results.isEmpty())
        return;
    setHighlighted(std::clamp(m_highlighted + delta, 0, static_cast<int>(m_results.size()) - 1));
}

void ProductSearch::setHighlighted(int row)
{
    // The same row and rows out of range are ignored.
    if (row == m_highlighted || row < 0 || row >= m_results.size())
        return;
    const int previous = m_highlighted;
    m_highlighted = row;
    // Only the old and new rows are told to repaint.
    if (previous >= 0)
        Q_EMIT dataChanged(index(previous), index(previous), {HighlightedRole});
    Q_EMIT dataChanged(index(row), index(row), {HighlightedRole});
    Q_EMIT highlightChanged(row);
}

QCoro::Task<ProductSearch::Pick> ProductSearch::pickForEnter()
{
    QPointer<ProductSearch> self(this);
    // Enter acts on the results of the text now in the field: a catalogue
    // search still waiting for typing to pause runs at once.
    const quint64 generation = m_generation;
    // The shown results are stale when they belong to an older generation than the current text.
    if (!searchesTable() && !m_text.trimmed().isEmpty() && m_resultsGeneration != generation) {
        m_delay.stop();
        co_await searchCatalogue();
        // If the text changed during the search, Enter picks nothing.
        if (!self || m_generation != generation)
            co_return Pick{};
    }
    // A highlighted result always wins over reading the text as a code.
    if (m_highlighted >= 0 && m_highlighted < m_results.size())
        co_return Pick{m_results.at(m_highlighted), {}};
    const QString text = m_text.trimmed();
    const std::optional<int> code = productCode(text);
    // Text that is not a code, with nothing highlighted, yields an empty Pick with no message.
    if (!code)
        co_return Pick{};
    try {
        const Produto produto = co_await m_produtos.getProdutoById(*code);
        if (!self)
            co_return Pick{};
        co_return Pick{fromProduto(produto.codProduto, produto.desProduto, produto.precoPadrao), {}};
    } catch (const ApiError &error) {
        // A 404 answer means the code does not exist; every other error gets the general message.
        if (error.status() == 404)
            co_return Pick{std::nullopt, tr("Nenhum produto encontrado com o código %1.").arg(text)};
        co_return Pick{std::nullopt, tr("Erro ao buscar produto pelo código %1.").arg(text)};
    }
}
