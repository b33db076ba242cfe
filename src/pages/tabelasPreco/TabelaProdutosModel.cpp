/*
 * Holds the rows of a price table for a Qt view, with an index from product code to row and a map
 * from product code to its pending change (Added, Price or Removed). setRows replaces everything
 * and forgets the changes. Adding, removing, setting a price and applying a percentage each record
 * a change and emit changed, the signal the editor forwards. A null price means the row has no
 * price of its own in the table, and it is shown as the standard price. Custom roles expose the
 * code, description, change flag and price in cents for the proxy and delegate.
 */
#include "pages/tabelasPreco/TabelaProdutosModel.h"

#include "pages/tabelasPreco/PriceAdjustment.h"

TabelaProdutosModel::TabelaProdutosModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TabelaProdutosModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TabelaProdutosModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TabelaProdutosModel::moneyText(Money amount)
{
    return QStringLiteral("R$ ") + amount.toDecimalText();
}

QVariant TabelaProdutosModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    // The custom roles are answered for any column.
    switch (role) {
    case CodProdutoRole:
        return row.codProduto;
    case DescricaoRole:
        return row.desProduto;
    case ChangedRole:
        return m_changes.contains(row.codProduto);
    case PrecoRole:
        // A null price reads as zero cents.
        return row.preco.value_or(Money()).cents();
    default:
        break;
    }
    if (index.column() == ProdutoColumn && role == Qt::DisplayRole) {
        const QString badge = m_changes.contains(row.codProduto) ? tr("  ● Alterado") : QString();
        // Description, then the change badge when the product has a pending change, then the ID on
        // a second line.
        return QString(row.desProduto + badge + u'\n' + tr("ID: %1").arg(row.codProduto));
    }
    if (index.column() == PrecoColumn) {
        if (role == Qt::DisplayRole && !row.preco) {
            // Orders charge the product's standard price for it.
            return row.padrao ? tr("Preço padrão (%1)").arg(moneyText(*row.padrao)) : tr("Preço padrão");
        }
        if (role == Qt::DisplayRole)
            return moneyText(*row.preco);
        if (role == Qt::EditRole)
            return row.preco ? row.preco->toInputText() : QString();
    }
    return {};
}

QVariant TabelaProdutosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ProdutoColumn:
        return tr("Produto");
    case PrecoColumn:
        return tr("Preço Tabelado");
    case AcoesColumn:
        return tr("Ações");
    default:
        return {};
    }
}

Qt::ItemFlags TabelaProdutosModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == PrecoColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TabelaProdutosModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != PrecoColumn)
        return false;
    // Text that does not parse leaves the price unchanged and returns false; setPrice also refuses
    // negatives.
    const std::optional<Money> price = Money::parse(value.toString().trimmed());
    if (!price)
        return false;
    return setPrice(index.row(), *price);
}

void TabelaProdutosModel::setRows(const QList<TabelacaoProduto> &rows)
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    m_changes.clear();
    for (const TabelacaoProduto &produto : rows) {
        // A product is never listed twice.
        if (m_index.contains(produto.codProduto))
            continue;
        // A price given by the server is kept, even when it is null. When none is given, the row
        // takes the standard price, or an empty Money when that is missing too, so such a row is
        // never null.
        const std::optional<Money> preco = produto.precoTabelacaoGiven
                                               ? produto.precoTabelacao
                                               : std::optional<Money>(produto.precoPadrao.value_or(Money()));
        m_rows.append({produto.codProduto, produto.desProduto, preco, produto.precoPadrao});
        m_index.insert(produto.codProduto, static_cast<int>(m_rows.size()) - 1);
    }
    endResetModel();
    // Pending changes are dropped with the old rows.
    Q_EMIT changed();
}

void TabelaProdutosModel::clear()
{
    setRows({});
}

// Needed after a removal: every later row moves up one, so their stored positions would be off by
// one.
void TabelaProdutosModel::reindex()
{
    m_index.clear();
    for (int row = 0; row < m_rows.size(); ++row)
        m_index.insert(m_rows.at(row).codProduto, row);
}

bool TabelaProdutosModel::setPrice(int row, Money price)
{
    if (row < 0 || row >= m_rows.size() || price.isNegative())
        return false;
    Row &target = m_rows[row];
    target.preco = price;
    // A product added in this session stays marked Added when repriced. A missing entry defaults
    // to Price, so it gets marked Price.
    if (m_changes.value(target.codProduto, Change::Price) != Change::Added)
        m_changes.insert(target.codProduto, Change::Price);
    // The whole row is updated because the badge in the product column can change too.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT changed();
    return true;
}

void TabelaProdutosModel::removeProduct(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const int cod = m_rows.at(row).codProduto;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    reindex();
    endRemoveRows();
    // Removed replaces any earlier mark, Added included. The product is no longer indexed, so it
    // can be added again and marked Added anew.
    m_changes.insert(cod, Change::Removed);
    Q_EMIT changed();
}

bool TabelaProdutosModel::addProduct(int codProduto, const QString &descricao, Money preco)
{
    if (m_index.contains(codProduto))
        return false;
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows({}, row, row);
    // A new row's standard price is the same amount as its price.
    m_rows.append({codProduto, descricao, preco, preco});
    m_index.insert(codProduto, row);
    endInsertRows();
    m_changes.insert(codProduto, Change::Added);
    Q_EMIT changed();
    return true;
}

void TabelaProdutosModel::applyPercentage(int signedHundredths)
{
    // An empty table returns here, before building indexes for row -1.
    if (m_rows.isEmpty())
        return;
    for (Row &row : m_rows) {
        // A null price is not the table's own: it keeps following the standard one.
        if (!row.preco)
            continue;
        // For example, assuming the adjustment scales by hundredths of a percent, 1000 applied to
        // R$ 10,00 gives R$ 11,00.
        row.preco = PriceAdjustment::apply(*row.preco, signedHundredths);
        if (m_changes.value(row.codProduto, Change::Price) != Change::Added)
            m_changes.insert(row.codProduto, Change::Price);
    }
    // Every row is reported as changed, including rows with a null price that were left alone.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    Q_EMIT changed();
}

std::optional<TabelaProdutosModel::Change> TabelaProdutosModel::changeOf(int codProduto) const
{
    const auto it = m_changes.constFind(codProduto);
    return it == m_changes.cend() ? std::nullopt : std::optional<Change>(*it);
}

int TabelaProdutosModel::withPriceCount() const
{
    int count = 0;
    for (const Row &row : m_rows)
        count += row.preco.value_or(Money()) > Money() ? 1 : 0;
    return count;
}

Money TabelaProdutosModel::total() const
{
    Money sum;
    for (const Row &row : m_rows)
        sum += row.preco.value_or(Money());
    return sum;
}

Money TabelaProdutosModel::average() const
{
    // Divides by the count of positive prices; zero and null prices add nothing to the total. For
    // example, totals of 1001 cents over 2 prices give (1001 + 1) / 2 = 501 cents, a half rounded
    // up.
    const int count = withPriceCount();
    if (count == 0)
        return {};
    return Money::fromCents((total().cents() + count / 2) / count);
}

QList<Money> TabelaProdutosModel::prices() const
{
    QList<Money> result;
    result.reserve(m_rows.size());
    for (const Row &row : m_rows)
        result.append(row.preco.value_or(Money()));
    return result;
}

QList<TabelacaoProduto> TabelaProdutosModel::writeRows() const
{
    QList<TabelacaoProduto> result;
    result.reserve(m_rows.size());
    // Every current row is written with its own price, which may be null.
    for (const Row &row : m_rows)
        result.append({row.codProduto, row.desProduto, row.preco, std::nullopt, true});
    return result;
}
