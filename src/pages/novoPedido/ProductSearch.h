#pragma once

#include "common/Money.h"
#include "services/Tabelacao.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QTimer>

#include <optional>

class ProdutoService;

// The product search of the order's cart: within the loaded price table at
// each keystroke, without a request; otherwise the catalogue, once typing
// pauses. Its rows are the results, one of which may be highlighted.
class ProductSearch final : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Result
    {
        int codProduto = 0;
        QString desProduto;
        std::optional<Money> precoPadrao; // the product's own price
        Money preco;                      // the price the line would get
        bool operator==(const Result &) const = default;
    };
    // What Enter in the search field comes to: a product to add, or a
    // message for the user.
    struct Pick
    {
        std::optional<Result> result;
        QString error;
    };
    enum Role
    {
        CodProdutoRole = Qt::UserRole + 1,
        PrecoTextRole,       // "R$ 12,50"
        PrecoPadraoTextRole, // the product's own price, when a table prices it otherwise
        HighlightedRole,
    };

    static constexpr int kCatalogueDelayMs = 350;

    explicit ProductSearch(ProdutoService &produtos, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setCatalogueDelay(int ms) { m_delay.setInterval(ms); }
    // The loaded price table (none: the catalogue is searched).
    void setTabela(std::optional<Tabelacao> tabela);
    const std::optional<Tabelacao> &tabela() const { return m_tabela; }
    bool searchesTable() const { return m_tabela && !m_tabela->lstProdutos.isEmpty(); }
    // The line price of a product: the table's price, else its own, else 0.
    Money resolvePreco(int codProduto, std::optional<Money> precoPadrao) const;

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // The field took the focus: an empty field lists the whole table.
    void focused();
    // Escape, or a line added: no text and no results.
    void clear();
    bool isSearching() const { return m_searching; }

    const QList<Result> &results() const { return m_results; }
    int highlighted() const { return m_highlighted; }
    void moveHighlight(int delta);
    void setHighlighted(int row);
    // Enter: the highlighted result, else the product whose code was typed.
    QCoro::Task<Pick> pickForEnter();

Q_SIGNALS:
    void searchingChanged(bool searching);
    void highlightChanged(int row);

private:
    void searchTable();
    QCoro::Task<> searchCatalogue();
    void setResults(QList<Result> results, int highlighted);
    void setSearching(bool searching);
    Result fromProduto(int codProduto, const QString &desProduto, std::optional<Money> precoPadrao) const;

    ProdutoService &m_produtos;
    std::optional<Tabelacao> m_tabela;
    QList<QString> m_lowered; // the table's descriptions, lower-cased once per table
    QString m_text;
    QList<Result> m_results;
    int m_highlighted = -1;
    bool m_searching = false;
    quint64 m_generation = 0;
    // Which text's catalogue answer the results are.
    quint64 m_resultsGeneration = 0;
    QTimer m_delay;
};
