#pragma once

#include "services/Pedido.h"

#include <QObject>
#include <QSet>

// One piece of the order under conference.
struct ConferenciaItem
{
    int item = 0;
    int codProduto = 0;
    QString nome;
    QString cor;
    QString sku;   // SKU-0012-B: the product code in four digits, the colour's initial
    QString etapa; // R when the piece has none
    bool elegivel = false;  // at P, or one step from it
    bool conferido = false; // at P

    bool pendente() const { return elegivel && !conferido; }
};

// The conference of one order: which finished pieces are still to be checked,
// which are checked, which are still in production, and what a scanned or
// typed code checks. A code is a product code, an item number ("1" and "01"
// are item 1), part of a SKU, or the text of the order's own label
// ("{rol}-{item}", as 580-07).
class ConferenciaChecklist final : public QObject
{
    Q_OBJECT

public:
    struct Leitura
    {
        enum class Resultado {
            Nada,          // an empty code, or no order
            Conferir,      // send the piece to P
            EmAndamento,   // that piece is being sent already
            JaConferido,
            EmProducao,
            OutroPedido,   // the label of another order
            NaoEncontrado,
        };
        Resultado resultado = Resultado::Nada;
        int indice = -1; // the entry, when there is one
        int item = 0;
        QString mensagem; // the error to show
    };

    explicit ConferenciaChecklist(QObject *parent = nullptr);

    void setPedido(const Pedido &pedido);
    void clear();
    int rol() const { return m_rol; }
    const QList<ConferenciaItem> &itens() const { return m_itens; }

    int conferidos() const;
    int total() const;
    int emProducao() const;
    int percentual() const;
    bool completo() const;

    // What the code checks; a piece to send is marked as under way until
    // concluir() tells how the server answered.
    Leitura ler(const QString &codigo);
    // The server's answer for the entry of an order (ignored once another
    // order is shown).
    void concluir(int rol, int indice, bool sucesso);

    static QString sku(int codProduto, const QString &cor);

Q_SIGNALS:
    // The whole list is another.
    void redefinido();
    void conferido(int indice);

private:
    Leitura porEtiqueta(int rol, int item) const;
    Leitura porCodigo(const QString &codigo) const;
    Leitura jaConferidoOuEmProducao(const ConferenciaItem *conferido, const ConferenciaItem *producao) const;

    int m_rol = 0;
    QList<ConferenciaItem> m_itens;
    QSet<int> m_enviando;
};
