/*
 * Builds the service receipt as one HTML string from copies of the order and the company settings
 * taken at construction. The string runs, in order, through the company header, the title box, the
 * order number and dates, the customer, the item table, the totals, the status box and, in the
 * Printed kind only, a footer. Text taken from the order or the company passes through esc before
 * it is placed. The result suits ReceiptPrinter or any rich-text view.
 */
#include "features/pedidoDetalhes/ServiceReceipt.h"

#include "services/PedidoTexts.h"
#include "services/PedidoCodes.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// A local tr, so the texts are translated in the "ServiceReceipt" context without the class being
// a QObject.
QString tr(const char *text)
{
    return QCoreApplication::translate("ServiceReceipt", text);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Keeps only the digit characters, so "12.345.678/0001-90" becomes "12345678000190".
QString digits(const QString &text)
{
    QString only;
    for (QChar c : text) {
        if (c.isDigit())
            only += c;
    }
    return only;
}

// QString::arg with several arguments fills %1, %2 and %3 in order, so the style lands in %3 even
// though it comes first in the markup. Label and value are escaped; the style is inserted raw, so
// it only receives fixed CSS.
QString row(const QString &label, const QString &value, const QString &style = {})
{
    return QStringLiteral("<tr><td>%1</td><td align=\"right\" style=\"%3\">%2</td></tr>")
        .arg(esc(label), esc(value), style);
}

// A separator paragraph of 32 hyphens, built once.
const QString kDashed = QStringLiteral("<p style=\"margin:6px 0; color:#000;\">%1</p>").arg(QString(32, QLatin1Char('-')));

} // namespace

ServiceReceipt::ServiceReceipt(Pedido pedido, EmpresaConfig empresa)
    : m_pedido(std::move(pedido))
    , m_empresa(std::move(empresa))
{
}

QString ServiceReceipt::title() const
{
    // The provisional title is used only with no ROL and a positive provisional number: rol 0 with
    // provisional 5 gives "P-5", while rol 0 with provisional 0 falls through to "ROL #0".
    if (m_pedido.rol == 0 && m_pedido.provisional > 0)
        return tr("Comprovante de Serviço - Pedido provisório P-%1").arg(m_pedido.provisional);
    return tr("Comprovante de Serviço - ROL #%1").arg(m_pedido.rol);
}

Money ServiceReceipt::total() const
{
    // A zero valorTotal is replaced by the sum of the lines, so an order whose real total is zero
    // also shows that sum.
    return m_pedido.valorTotal.isZero() ? m_pedido.somaItens() : m_pedido.valorTotal;
}

QString ServiceReceipt::formatCnpj(const QString &cnpj)
{
    const QString d = digits(cnpj);
    // Anything that does not come to exactly 14 digits is returned as given, punctuation included.
    if (d.size() != 14)
        return cnpj;
    // "12345678000190" becomes "12.345.678/0001-90".
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString ServiceReceipt::formatCpf(const QString &cpf)
{
    const QString d = digits(cpf);
    if (d.size() != 11)
        return cpf;
    // "12345678901" becomes "123.456.789-01"; any other digit count is returned as given.
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString ServiceReceipt::html(Kind kind, const QDateTime &issued) const
{
    const bool preview = kind == Kind::Preview;
    const Pedido &p = m_pedido;
    QString out = QStringLiteral("<html><head><title>%1</title></head>"
                                 "<body style=\"font-family:'Courier New',monospace; font-size:12px; color:#000;\">")
                      .arg(esc(title()));

    // Company block.
    const QString nome = m_empresa.nome.trimmed().isEmpty() ? QStringLiteral("LAVANDERIA") : m_empresa.nome;
    // The name is printed in upper case; a blank name prints "LAVANDERIA".
    out += QStringLiteral("<p align=\"center\" style=\"font-size:15px; font-weight:bold; margin:0;\">%1</p>")
               .arg(esc(nome.toUpper()));
    QStringList company;
    if (!m_empresa.cnpj.isEmpty())
        company << tr("CNPJ: ") + formatCnpj(m_empresa.cnpj);
    if (!m_empresa.endereco.isEmpty())
        company << m_empresa.endereco;
    QStringList place;
    // City and state are joined with " - " and empty parts are skipped, so a city alone prints
    // without a dash.
    for (const QString &part : {m_empresa.cidade, m_empresa.uf}) {
        if (!part.isEmpty())
            place << part;
    }
    if (!place.isEmpty())
        company << place.join(QStringLiteral(" - "));
    QString contact;
    if (!m_empresa.telefone.isEmpty())
        contact = tr("Tel: ") + m_empresa.telefone;
    // The e-mail appears only on the Printed kind, after the phone with " | " between them when
    // there is a phone.
    if (!preview && !m_empresa.email.isEmpty())
        contact += (contact.isEmpty() ? QString() : QStringLiteral(" | ")) + m_empresa.email;
    if (!contact.isEmpty())
        company << contact;
    for (const QString &line : company)
        out += QStringLiteral("<p align=\"center\" style=\"font-size:10px; margin:0;\">%1</p>").arg(esc(line));

    // Title box.
    out += QStringLiteral("<table width=\"100%\" border=\"2\" cellspacing=\"0\" cellpadding=\"4\" "
                          "style=\"margin-top:8px; border-color:#000; border-style:solid;\"><tr><td align=\"center\" "
                          "style=\"font-size:13px; font-weight:bold; letter-spacing:1px;\">%1</td></tr></table>")
               .arg(esc(tr("COMPROVANTE DE PRESTAÇÃO DE SERVIÇO")));

    // Order rows.
    const QDateTime emissao = serverDateTime(p.dtaEmissao);
    // A date that comes out invalid prints a dash in its row.
    const QDateTime prazo = serverDateTime(p.dtaPrazo);
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\" style=\"margin-top:6px;\">");
    // Kept while the server was away: the counter's number, until the server's.
    if (p.rol == 0 && p.provisional > 0) {
        // The same rule as title(): no ROL and a positive provisional number show the P- number
        // and a note.
        out += row(tr("Nº provisório:"), QStringLiteral("P-%1").arg(p.provisional));
        out += QStringLiteral("<tr><td colspan=\"2\" style=\"font-size:10px;\">%1</td></tr>")
                   .arg(esc(tr("número definitivo após sincronização")));
    } else {
        out += row(tr("Nº ROL:"), PedidoCodes::rolPadded(p.rol));
    }
    out += row(tr("Emissão:"),
               emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("—"));
    out += row(preview ? tr("Prazo:") : tr("Prazo de entrega:"),
               prazo.isValid() ? prazo.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("—"));
    out += QStringLiteral("</table>");

    // Customer.
    out += kDashed;
    out += QStringLiteral("<p style=\"font-size:10px; font-weight:bold; margin:0;\">%1</p>")
               .arg(esc(tr("TOMADOR DOS SERVIÇOS")));
    out += QStringLiteral("<p style=\"margin:0;\">%1</p>")
               .arg(esc(p.nomeCliente.isEmpty() ? QStringLiteral("—") : p.nomeCliente));
    // A CNPJ takes precedence over a CPF, and only one of them is printed. The mobile number takes
    // precedence over the landline.
    if (p.cliente) {
        if (!p.cliente->cnpj.isEmpty())
            out += QStringLiteral("<p style=\"margin:0;\">%1</p>").arg(esc(tr("CNPJ: ") + formatCnpj(p.cliente->cnpj)));
        else if (!p.cliente->cpf.isEmpty())
            out += QStringLiteral("<p style=\"margin:0;\">%1</p>").arg(esc(tr("CPF: ") + formatCpf(p.cliente->cpf)));
        const QString phone = p.cliente->celular.isEmpty() ? p.cliente->telefone : p.cliente->celular;
        if (!phone.isEmpty())
            out += QStringLiteral("<p style=\"margin:0;\">%1</p>").arg(esc(tr("Tel: ") + phone));
    }

    // Items.
    out += kDashed;
    out += QStringLiteral("<p style=\"font-size:10px; font-weight:bold; margin:0;\">%1</p>")
               .arg(esc(tr("DESCRIÇÃO DOS SERVIÇOS")));
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                          "<th align=\"left\">#</th><th align=\"left\">%1</th><th align=\"right\">%2</th></tr>")
               .arg(esc(tr("Item / Serviço")), esc(tr("Valor")));
    int position = 0;
    for (const PedidoProduto &line : p.lstProdutos) {
        ++position;
        // The name falls back in a different order from the Produtos tab: desProduto first, then
        // nome, then "Serviço".
        const QString name = !line.desProduto.isEmpty() ? line.desProduto
                             : !line.nome.isEmpty()     ? line.nome
                                                        : tr("Serviço");
        QStringList details;
        if (!line.cor.isEmpty())
            details << line.cor;
        if (!line.marca.isEmpty())
            details << tr("Marca: ") + line.marca;
        // The service or weight-lot text is always added, so the detail line is never empty.
        details << (line.isPesagem() ? PedidoTexts::weightLot(line, true)
                                     : PedidoCodes::tipoServicoRecibo(line.flgTipoServico, line.desFlgTipoServico));
        out += QStringLiteral("<tr><td valign=\"top\">%1</td><td><b>%2</b><br/>"
                              "<span style=\"font-size:10px; color:#555;\">%3</span></td>"
                              "<td align=\"right\" valign=\"top\">%4</td></tr>")
                   .arg(preview ? QStringLiteral("%1.").arg(position) : QString::number(position), esc(name),
                        esc(details.join(QStringLiteral(" • "))), esc(line.preco.toString()));
    }
    out += QStringLiteral("</table>");

    // Totals.
    out += QStringLiteral("<hr style=\"height:2px; background:#000;\"/>");
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    // The count is the number of lines, so a weight lot counts as one piece.
    out += row(tr("Qtd. de peças:"), QString::number(p.lstProdutos.size()));
    // total() is valorTotal unless that is zero.
    out += row(tr("TOTAL A PAGAR:"), total().toString(), QStringLiteral("font-size:15px; font-weight:bold;"));
    out += QStringLiteral("</table>");

    // Situation box.
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
                          "style=\"margin-top:6px; background-color:#eeeeee;\">");
    out += row(tr("Situação:"), PedidoCodes::situacaoPedido(p.flgSituacaoPedido));
    out += row(tr("Pagamento:"), PedidoCodes::situacaoPagamento(p.flgSituacaoPagamento));
    out += row(tr("Entrega:"),
               p.flgFormaEntrega.isEmpty() ? QStringLiteral("—") : PedidoCodes::formaEntrega(p.flgFormaEntrega));
    out += QStringLiteral("</table>");

    // Only the Printed kind has the footer, so issued is not used in the preview.
    if (!preview) {
        out += kDashed;
        out += QStringLiteral("<p align=\"center\" style=\"font-size:10px; color:#555; margin:0;\">%1</p>")
                   .arg(esc(tr("Documento emitido em: ") + issued.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        out += QStringLiteral("<p align=\"center\" style=\"font-size:10px; color:#555; margin:0;\">%1</p>")
                   .arg(esc(tr("Obrigado pela preferência!")));
    }
    out += QStringLiteral("</body></html>");
    return out;
}
