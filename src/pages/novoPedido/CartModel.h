#pragma once

#include "common/Money.h"
#include "pages/novoPedido/CartItem.h"

#include <QAbstractListModel>
#include <QTimer>

// The lines of the order being entered, with their prices, the weight lots'
// arithmetic and the total. Every amount is whole cents; typed amounts are
// read with the money rules and refused when negative or unreadable.
class CartModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        PositionRole, // 1, 2, 3 ...
        CodProdutoRole,
        IsLoteRole,
        ServicoRole,
        CorRole,
        DescricaoCorRole,
        MarcaRole,
        PrecoRole,     // cents
        PrecoTextRole, // "12,50"
        PesoTextRole,  // "2.500", empty without a weight
        PrecoKgTextRole, // "10.00", empty without one
        UrlFotoRole,
        HighlightRole,
    };

    static constexpr int kHighlightMs = 200;

    explicit CartModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // How long a new line stays highlighted (tests shorten it).
    void setHighlightInterval(int ms) { m_highlightTimer.setInterval(ms); }

    const QList<CartItem> &lines() const { return m_lines; }
    const CartItem &line(int row) const { return m_lines.at(row); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    Money total() const { return m_total; }

    // A piece of the catalogue at its given price; yields its row.
    int addPiece(int codProduto, const QString &desProduto, const QString &marca, Money preco);
    // A weight lot priced per kilogram by precoKg (none when absent or zero).
    int addLote(std::optional<Money> precoKg);
    // A copy of the line in the first garment colour, in table order, that no
    // line of the same product has yet, else "OUTRA"; appended at the end.
    int duplicate(int row);
    void remove(int row);
    void clear();
    // Lines put back from elsewhere (a draft): new ids, not highlighted.
    void replaceLines(QList<CartItem> lines);

    // Line edits. Each yields false and changes nothing when the text is refused.
    void setServico(int row, const QString &code); // empty sets "LS"
    void setCor(int row, const QString &code);
    void setDescricaoCor(int row, const QString &text);
    void setMarca(int row, const QString &text);
    void setFoto(int row, const QString &url);
    bool commitPreco(int row, const QString &text);
    // Lots: a new weight or price per kilogram prices the lot again.
    bool commitPeso(int row, const QString &text);
    bool commitPrecoKg(int row, const QString &text);

    // "12.50": amounts as the cart writes them.
    static QString amountText(Money amount);
    static QString pesoText(qint64 gramas);
    // Kilograms typed with a comma or a point, to the gram; nothing when
    // empty, unreadable, or not above zero.
    static std::optional<qint64> parsePeso(const QString &text);
    // A lot's price: weight times the price per kilogram, to the cent, halves up.
    static Money lotePrice(qint64 gramas, Money precoKg);

Q_SIGNALS:
    // Any change of lines or of the total.
    void changed();

private:
    int append(CartItem item);
    QString nextId() { return QStringLiteral("item_%1").arg(m_nextId++); }
    void lineChanged(int row);
    void clearHighlights();
    void recountTotal();

    QList<CartItem> m_lines;
    Money m_total;
    int m_nextId = 1;
    QTimer m_highlightTimer;
};
