#pragma once

#include "services/Pedido.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What one identification label of an order says: one label per line of the
// order, in the order's own line order.
struct EtiquetaPedido
{
    int rol = 0;
    QString item; // at least two digits: "01", "99", "100"
    QString produto;
    QString cor;
    QString tipoServico; // the label text of the service type
    QString cliente;
    std::optional<QDate> prazo; // the deadline's local day

    // The text the barcode encodes and the conference reads back: "{rol}-{item}".
    QString codigoBarras() const;
    QString prazoTexto() const; // "dd/MM", empty without a deadline

    static QList<EtiquetaPedido> fromPedido(const Pedido &pedido);
    // Labels name service types in capitals; an unknown code shows as itself.
    static QString tipoServicoTexto(const QString &codigo);
};

// The three label sizes a roll label printer takes. Text sizes and bar
// widths are in px of 1/96 inch, as the label's layout is drawn.
struct EtiquetaFormato
{
    enum class Tamanho { Pequena, Media, Grande };

    Tamanho tamanho;
    QString nome;      // "Pequena"
    QString descricao; // "50x25mm"
    double larguraMm;
    double alturaMm;
    double margemMm;
    double tituloPx;
    double textoPx;
    double barraPx;
    double alturaBarrasPx;
    double textoBarrasPx;

    static const EtiquetaFormato &of(Tamanho tamanho);
    static const QList<EtiquetaFormato> &all();
};

// "1 etiqueta", "2 etiquetas".
QString etiquetasCount(qsizetype count);
