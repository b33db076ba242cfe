/*
 * Turns an order into label data, one label per product line that all share the order's client and
 * deadline, and holds the fixed table of the three label formats. A count helper picks the
 * singular or plural text.
 */
#include "features/etiquetas/EtiquetaPedido.h"

#include <QCoreApplication>

QString EtiquetaPedido::codigoBarras() const
{
    // ROL 1234 with item "03" gives "1234-03".
    return QStringLiteral("%1-%2").arg(rol).arg(item);
}

QString EtiquetaPedido::prazoTexto() const
{
    return prazo ? prazo->toString(QStringLiteral("dd/MM")) : QString();
}

QString EtiquetaPedido::tipoServicoTexto(const QString &codigo)
{
    if (codigo == u"LS")
        return QStringLiteral("LAVAGEM");
    if (codigo == u"SE")
        return QStringLiteral("A SECO");
    if (codigo == u"AP")
        return QStringLiteral("PASSADORIA");
    if (codigo == u"LP")
        return QStringLiteral("LAV+PASS");
    return codigo;
}

QList<EtiquetaPedido> EtiquetaPedido::fromPedido(const Pedido &pedido)
{
    // The order's reader already falls back to the name inside its customer.
    const QString cliente = !pedido.nomeCliente.isEmpty()
                                ? pedido.nomeCliente
                                : QCoreApplication::translate("EtiquetaPedido", "Cliente");
    std::optional<QDate> prazo;
    // Only a valid date-time gives a deadline, and only its date is kept; otherwise the labels
    // have no deadline.
    if (const QDateTime deadline = serverDateTime(pedido.dtaPrazo); deadline.isValid())
        prazo = deadline.date();

    QList<EtiquetaPedido> labels;
    labels.reserve(pedido.lstProdutos.size());
    for (const PedidoProduto &line : pedido.lstProdutos) {
        EtiquetaPedido label;
        label.rol = pedido.rol;
        // Zero-padded to at least two digits: 3 gives "03", 100 stays "100".
        label.item = QStringLiteral("%1").arg(line.item, 2, 10, QLatin1Char('0'));
        // Falls back from the description to the name, then to "Produto" with the product code.
        label.produto = !line.desProduto.isEmpty() ? line.desProduto
                        : !line.nome.isEmpty()
                            ? line.nome
                            : QCoreApplication::translate("EtiquetaPedido", "Produto %1").arg(line.codProduto);
        label.cor = line.cor;
        label.tipoServico = tipoServicoTexto(line.flgTipoServico);
        label.cliente = cliente;
        label.prazo = prazo;
        labels.append(label);
    }
    return labels;
}

const QList<EtiquetaFormato> &EtiquetaFormato::all()
{
    using T = Tamanho;
    // Fields in order: size, name, description, width mm, height mm, margin mm, title px, text px,
    // bar px, bar height px, bar text px.
    static const QList<EtiquetaFormato> formats{
        {T::Pequena, QStringLiteral("Pequena"), QStringLiteral("50x25mm"), 50, 25, 1.0, 7, 6, 1.0, 20, 8},
        {T::Media, QStringLiteral("Média"), QStringLiteral("60x30mm"), 60, 30, 1.5, 8, 7, 1.2, 25, 10},
        {T::Grande, QStringLiteral("Grande"), QStringLiteral("80x40mm"), 80, 40, 2.0, 10, 8, 1.5, 35, 12},
    };
    return formats;
}

const EtiquetaFormato &EtiquetaFormato::of(Tamanho tamanho)
{
    // Indexes by the enum's value, so the list above must stay in the enum's order: Pequena,
    // Media, Grande.
    return all().at(static_cast<int>(tamanho));
}

QString etiquetasCount(qsizetype count)
{
    // Only 1 takes the singular; 0 and every other count take the plural.
    return count == 1 ? QCoreApplication::translate("EtiquetaPedido", "1 etiqueta")
                      : QCoreApplication::translate("EtiquetaPedido", "%1 etiquetas").arg(count);
}
