/*
 * Holds the lines of the order being entered as a flat list model of CartItem. Lines are added
 * through append, either by addPiece, addLote or duplicate, and each gets a fresh id and a
 * highlight. A single-shot timer clears the highlights kHighlightMs after the last addition. Every
 * change emits the matching row or dataChanged signals and then recountTotal, which sums the
 * prices into m_total and emits changed. The commit methods parse typed amounts and return false
 * without touching the line when the text is refused. A lot's price comes from its weight in grams
 * times its price per kg. The setters index m_lines directly, so callers must pass a valid row.
 */
#include "pages/novoPedido/CartModel.h"

#include "services/PedidoCodes.h"

#include <QRegularExpression>
#include <QSet>

CartModel::CartModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kHighlightMs);
    connect(&m_highlightTimer, &QTimer::timeout, this, &CartModel::clearHighlights);
}

int CartModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant CartModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CartItem &item = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.desProduto;
    case IdRole:
        return item.id;
    case PositionRole:
        return index.row() + 1;
    case CodProdutoRole:
        return item.codProduto;
    case IsLoteRole:
        return item.isLote();
    case ServicoRole:
        return item.flgTipoServico;
    case CorRole:
        return item.cor;
    case DescricaoCorRole:
        return item.descricaoCor;
    case MarcaRole:
        return item.marca;
    case PrecoRole:
        // The raw amount in cents, for code that calculates with it; PrecoTextRole gives the form
        // shown in the fields.
        return item.preco.cents();
    case PrecoTextRole:
        return amountText(item.preco);
    case PesoTextRole:
        return item.pesoGramas ? pesoText(*item.pesoGramas) : QString();
    case PrecoKgTextRole:
        return item.precoKg ? amountText(*item.precoKg) : QString();
    case UrlFotoRole:
        return item.urlFoto;
    case HighlightRole:
        return item.highlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // Names for every custom role, added to Qt's defaults.
    names.insert({{IdRole, "id"},
                  {PositionRole, "position"},
                  {CodProdutoRole, "codProduto"},
                  {IsLoteRole, "isLote"},
                  {ServicoRole, "flgTipoServico"},
                  {CorRole, "cor"},
                  {DescricaoCorRole, "descricaoCor"},
                  {MarcaRole, "marca"},
                  {PrecoRole, "preco"},
                  {PrecoTextRole, "precoText"},
                  {PesoTextRole, "pesoText"},
                  {PrecoKgTextRole, "precoKgText"},
                  {UrlFotoRole, "urlFoto"},
                  {HighlightRole, "highlighted"}});
    return names;
}

int CartModel::append(CartItem item)
{
    item.id = nextId();
    // Every call restarts the timer, so all highlights clear together after the most recent
    // addition.
    item.highlighted = true;
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(std::move(item));
    endInsertRows();
    m_highlightTimer.start();
    recountTotal();
    return row;
}

int CartModel::addPiece(int codProduto, const QString &desProduto, const QString &marca, Money preco)
{
    CartItem item;
    item.codProduto = codProduto;
    item.desProduto = desProduto;
    item.marca = marca;
    item.preco = preco;
    return append(std::move(item));
}

int CartModel::addLote(std::optional<Money> precoKg)
{
    CartItem item;
    item.desProduto = tr("Lote de Roupas (por Peso)");
    // A missing or zero price per kg leaves the field empty instead of showing "0,00".
    if (precoKg && !precoKg->isZero())
        item.precoKg = precoKg;
    return append(std::move(item));
}

// The copy takes the first listed colour that no line of the same product uses, or "OUTRA" when
// every colour is taken. The photo, colour description, weight and price per kg are not copied.
int CartModel::duplicate(int row)
{
    const CartItem &source = m_lines.at(row);
    QSet<QString> taken;
    for (const CartItem &item : std::as_const(m_lines)) {
        if (item.codProduto == source.codProduto)
            taken.insert(item.cor);
    }
    CartItem copy;
    copy.codProduto = source.codProduto;
    copy.desProduto = source.desProduto;
    copy.marca = source.marca;
    copy.flgTipoServico = source.flgTipoServico;
    copy.preco = source.preco;
    copy.cor = QStringLiteral("OUTRA");
    for (const PedidoCodes::CorPeca &cor : PedidoCodes::coresPeca()) {
        if (!taken.contains(cor.code)) {
            copy.cor = cor.code;
            break;
        }
    }
    return append(std::move(copy));
}

void CartModel::remove(int row)
{
    // Out-of-range rows are ignored without emitting any signal.
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    // Positions after the removed line moved up by one.
    if (row < m_lines.size())
        Q_EMIT dataChanged(index(row), index(static_cast<int>(m_lines.size()) - 1), {PositionRole});
    recountTotal();
}

void CartModel::clear()
{
    // An empty cart emits no reset and no total change.
    if (m_lines.isEmpty())
        return;
    beginResetModel();
    m_lines.clear();
    endResetModel();
    recountTotal();
}

void CartModel::replaceLines(QList<CartItem> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    for (CartItem &item : m_lines) {
        // Loaded lines get new ids and are not highlighted.
        item.id = nextId();
        item.highlighted = false;
    }
    endResetModel();
    recountTotal();
}

void CartModel::setServico(int row, const QString &code)
{
    // An empty code falls back to "LS", the same default as a new CartItem.
    m_lines[row].flgTipoServico = code.isEmpty() ? QStringLiteral("LS") : code;
    lineChanged(row);
}

void CartModel::setCor(int row, const QString &code)
{
    CartItem &item = m_lines[row];
    item.cor = code;
    // The free-text description is kept only while the colour is "OUTRA".
    if (code != u"OUTRA")
        item.descricaoCor.clear();
    lineChanged(row);
}

void CartModel::setDescricaoCor(int row, const QString &text)
{
    m_lines[row].descricaoCor = text;
    lineChanged(row);
}

void CartModel::setMarca(int row, const QString &text)
{
    m_lines[row].marca = text;
    lineChanged(row);
}

void CartModel::setFoto(int row, const QString &url)
{
    m_lines[row].urlFoto = url;
    lineChanged(row);
}

bool CartModel::commitPreco(int row, const QString &text)
{
    // Refused text returns false and leaves the stored price as it was.
    const std::optional<Money> preco = Money::parse(text.trimmed());
    if (!preco)
        return false;
    m_lines[row].preco = *preco;
    lineChanged(row);
    return true;
}

bool CartModel::commitPeso(int row, const QString &text)
{
    CartItem &item = m_lines[row];
    // An empty weight clears both the weight and the lot's total price.
    if (text.trimmed().isEmpty()) {
        item.pesoGramas.reset();
        item.preco = Money();
        lineChanged(row);
        return true;
    }
    const std::optional<qint64> gramas = parsePeso(text);
    if (!gramas)
        return false;
    item.pesoGramas = gramas;
    // The price is recalculated only when a positive price per kg is known; otherwise the previous
    // price stays.
    if (item.precoKg && *item.precoKg > Money())
        item.preco = lotePrice(*gramas, *item.precoKg);
    lineChanged(row);
    return true;
}

bool CartModel::commitPrecoKg(int row, const QString &text)
{
    CartItem &item = m_lines[row];
    if (text.trimmed().isEmpty()) {
        item.precoKg.reset();
        item.preco = Money();
        lineChanged(row);
        return true;
    }
    const std::optional<Money> precoKg = Money::parse(text.trimmed());
    if (!precoKg)
        return false;
    item.precoKg = precoKg;
    // With a weight already known, the total follows the new price per kg.
    if (item.pesoGramas)
        item.preco = lotePrice(*item.pesoGramas, *precoKg);
    lineChanged(row);
    return true;
}

QString CartModel::amountText(Money amount)
{
    // The form a Brazilian reads and types: "12,50".
    return amount.toInputText();
}

QString CartModel::pesoText(qint64 gramas)
{
    // Grams shown as kilograms with three decimals and a dot: 1500 gives "1.500" and 250 gives
    // "0.250".
    return QStringLiteral("%1.%2").arg(gramas / 1000).arg(gramas % 1000, 3, 10, QLatin1Char('0'));
}

std::optional<qint64> CartModel::parsePeso(const QString &text)
{
    // Plain digits with an optional fraction: no signs, exponents or
    // thousands separators, so nothing odd becomes a weight.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString fraction = match.captured(2);
    // Grams are the last place kept; a fourth decimal rounds, halves up.
    const bool roundUp = fraction.size() > 3 && fraction.at(3) >= u'5';
    fraction = fraction.left(3).leftJustified(3, QLatin1Char('0'));
    const qint64 gramas = match.captured(1).toLongLong() * 1000 + fraction.toLongLong() + (roundUp ? 1 : 0);
    // A zero weight such as "0" or "0,000" is refused like unreadable text.
    return gramas > 0 ? std::optional<qint64>(gramas) : std::nullopt;
}

Money CartModel::lotePrice(qint64 gramas, Money precoKg)
{
    // Cents times grams over 1000, rounded half up. Example: 1250 g at 1200 cents per kg gives
    // (1,500,000 + 500) / 1000 = 1500 cents.
    return Money::fromCents((precoKg.cents() * gramas + 500) / 1000);
}

void CartModel::lineChanged(int row)
{
    // No roles are listed, so views refresh every role of the line.
    Q_EMIT dataChanged(index(row), index(row));
    recountTotal();
}

void CartModel::clearHighlights()
{
    // Only lines that were highlighted emit a change.
    for (int row = 0; row < m_lines.size(); ++row) {
        if (m_lines[row].highlighted) {
            m_lines[row].highlighted = false;
            Q_EMIT dataChanged(index(row), index(row), {HighlightRole});
        }
    }
}

void CartModel::recountTotal()
{
    Money total;
    for (const CartItem &item : std::as_const(m_lines))
        total += item.preco;
    m_total = total;
    // changed is emitted on every recount, even when the total is the same.
    Q_EMIT changed();
}
