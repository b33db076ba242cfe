#pragma once

#include "services/Pedido.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPair>

// The pieces of the order on the production panel, sorted by item, that pass
// the stage filter; the focused card; and the advances under way. A piece
// that changes stage is changed in place (or leaves the rows when the filter
// no longer takes it): the cards are never drawn anew as a whole.
class PecasProducaoModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        EtapaRole = Qt::UserRole + 1, // R when the piece has none
        TipoServicoRole,              // the piece's own, empty when none
        ItemRole,
        NomeRole,                     // desProduto, else nome, else "Produto Indefinido"
        MarcaRole,
        CorRole,
        ProximaEtapaRole,             // empty at the end of the sequence
        AvancandoRole,                // bool
        FocadoRole,                   // bool
    };
    // Qt::AccessibleTextRole: "Item 01, product: stage"; Qt::AccessibleDescriptionRole:
    // what Enter does to the piece ("Enter avança para …", "Enviando...", "Concluído!").
    // The stage filter: every piece, or one stage code.
    static QString todas() { return QStringLiteral("TODAS"); }
    // The filter keys in the order of their buttons and of Alt+1 to Alt+6.
    static QStringList filtros();

    explicit PecasProducaoModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Shows another order (or the same read again): the stage filter stays,
    // the focus returns to the first card.
    void setPedido(const Pedido &pedido);
    // No order: no pieces, the filter back to every piece.
    void clear();
    int rol() const { return m_rol; }
    int totalPecas() const { return static_cast<int>(m_pecas.size()); }
    const PedidoProduto &peca(int row) const { return m_pecas.at(m_visiveis.at(row)); }

    const QString &filtro() const { return m_filtro; }
    void setFiltro(const QString &filtro);
    // The pieces at a stage (without one: at R); every piece for todas().
    int contagem(const QString &filtro) const;

    int focado() const { return m_focado; }
    void setFocado(int row);

    // Starting the advance of the piece at a row.
    struct Avanco
    {
        enum class Resultado { Enviar, FimDoFluxo, EmAndamento };
        Resultado resultado = Resultado::Enviar;
        int rol = 0;
        int item = 0;
        QString proximaEtapa;
        QString mensagem; // the end-of-flow error
    };
    Avanco iniciarAvanco(int row);
    // The server's answer: on success the piece takes its next stage on
    // screen; on failure it stays where it was and may be advanced again.
    void concluirAvanco(int rol, int item, bool sucesso);
    bool avancando() const { return !m_avancos.isEmpty(); }

Q_SIGNALS:
    void focadoChanged(int row);
    void contagensChanged();
    void avancandoChanged();

private:
    void refilter();
    int rowOf(int item) const;
    void clampFocus();
    bool passa(const PedidoProduto &peca) const;

    int m_rol = 0;
    QList<PedidoProduto> m_pecas;
    QList<int> m_visiveis; // indices into m_pecas
    QString m_filtro = todas();
    int m_focado = 0;
    QHash<QPair<int, int>, QString> m_avancos; // (rol, item) → the stage asked for
};
