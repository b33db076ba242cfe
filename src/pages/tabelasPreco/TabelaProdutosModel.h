#pragma once

#include "common/Money.h"
#include "services/Tabelacao.h"

#include <QAbstractTableModel>
#include <QHash>

// The products one price table prices, with the working price of each and
// the changes not yet saved. Columns: product, price, actions.
class TabelaProdutosModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ProdutoColumn,
        PrecoColumn,
        AcoesColumn,
        ColumnCount
    };
    enum Role
    {
        CodProdutoRole = Qt::UserRole + 1,
        DescricaoRole,
        ChangedRole,
        PrecoRole, // the price in cents
    };
    enum class Change
    {
        Price,
        Added,
        Removed
    };

    explicit TabelaProdutosModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Editing the price column: a number not below 0 sets the price;
    // anything else changes nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows as the server listed them, without pending changes. A row
    // whose answer named the table's price keeps it, a null one staying null
    // (the product's standard price applies to it) until a price is typed;
    // otherwise the product's own price is taken.
    void setRows(const QList<TabelacaoProduto> &rows);
    void clear();

    bool contains(int codProduto) const { return m_index.contains(codProduto); }
    // The row's price; 0 for a null one.
    Money priceAt(int row) const { return m_rows.at(row).preco.value_or(Money()); }
    // Whether the row has no price of the table's own (null).
    bool followsStandardPrice(int row) const { return !m_rows.at(row).preco; }
    int codProdutoAt(int row) const { return m_rows.at(row).codProduto; }
    bool setPrice(int row, Money price);
    void removeProduct(int row);
    // Appends a product at its standard price; false when it is a row already.
    bool addProduct(int codProduto, const QString &descricao, Money preco);
    void applyPercentage(int signedHundredths);

    int pendingCount() const { return static_cast<int>(m_changes.size()); }
    bool isChanged(int codProduto) const { return m_changes.contains(codProduto); }
    std::optional<Change> changeOf(int codProduto) const;

    // Figures over every row, whatever a view filters; a null price counts as 0.
    int withPriceCount() const;
    Money total() const;
    Money average() const;
    QList<Money> prices() const;

    // Every row the table holds now, as the server replaces the table's set;
    // a null price is written as null.
    QList<TabelacaoProduto> writeRows() const;

    // "R$ 15.00": two decimals after a point.
    static QString moneyText(Money amount);

Q_SIGNALS:
    void changed();

private:
    struct Row
    {
        int codProduto = 0;
        QString desProduto;
        std::optional<Money> preco; // none: the table names no price (null)
        std::optional<Money> padrao; // the product's standard price, when known
    };
    void reindex();

    QList<Row> m_rows;
    QHash<int, int> m_index; // codProduto to row
    QHash<int, Change> m_changes;
};
