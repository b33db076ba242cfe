/*
 * Builds the general tab: summary cards for payment, delivery form and total, cards for the
 * customer, the key dates and the delivery address, and the actions panel that edits the form. The
 * constructor creates the widgets once. populate writes the customer and date texts and reloads
 * the panel's addresses. refresh redraws the tags, the total and the address from the form, and
 * shows the panel only when editing is allowed.
 */
#include "features/pedidoDetalhes/PedidoGeralTab.h"

#include "components/StatusTag.h"
#include "features/pedidoDetalhes/DetailsKit.h"
#include "features/pedidoDetalhes/PedidoAcoesPanel.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"
#include "services/PedidoTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace DetailsKit;

PedidoGeralTab::PedidoGeralTab(PedidoDetailsForm &form, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);

    auto *summary = new QHBoxLayout;
    m_paymentSummary = new StatusTag({}, m_theme);
    card(tr("Pagamento"), summary)->addWidget(m_paymentSummary, 0, Qt::AlignLeft);
    m_deliverySummary = new StatusTag({}, m_theme);
    card(tr("Forma de entrega"), summary)->addWidget(m_deliverySummary, 0, Qt::AlignLeft);
    m_totalSummary = label({}, "cardValue");
    m_totalSummary->setObjectName(QStringLiteral("valorTotal"));
    card(tr("Valor total"), summary)->addWidget(m_totalSummary);
    layout->addLayout(summary);

    layout->addWidget(label(tr("Informações do Pedido"), "cardTitle"));
    auto *info = new QHBoxLayout;
    m_clienteInfo = label({});
    // Rich text because populate writes <b> and <br/>; the customer's texts are HTML-escaped
    // there, so they show as typed.
    m_clienteInfo->setTextFormat(Qt::RichText);
    card(tr("Cliente"), info)->addWidget(m_clienteInfo);
    m_datas = label({});
    m_datas->setTextFormat(Qt::RichText);
    card(tr("Datas Importantes"), info)->addWidget(m_datas);
    m_endereco = label({});
    // card hands back the address card through m_enderecoCard, so refresh can hide the whole card
    // and not just its text.
    card(tr("Endereço de Entrega"), info, &m_enderecoCard)->addWidget(m_endereco);
    layout->addLayout(info);

    m_acoes = new PedidoAcoesPanel(m_form, m_theme);
    layout->addWidget(m_acoes);
    layout->addStretch();
}

void PedidoGeralTab::populate()
{
    // Needs a loaded order, since the optional is dereferenced without a check.
    const Pedido &pedido = *m_form.pedido();
    QStringList cliente{QStringLiteral("<b>%1</b>").arg(pedido.nomeCliente.toHtmlEscaped())};
    // The customer read in full wins over the copy inside the order; with neither, only the name
    // is shown.
    const Cliente *full =
        m_form.cliente() ? &*m_form.cliente() : (pedido.cliente ? &*pedido.cliente : nullptr);
    if (full) {
        if (!full->email.isEmpty())
            cliente << full->email.toHtmlEscaped();
        // telefone is used when it has text; celular only when telefone is empty.
        const QString phone = full->telefone.isEmpty() ? full->celular : full->telefone;
        if (!phone.isEmpty())
            cliente << phone.toHtmlEscaped();
    }
    m_clienteInfo->setText(cliente.join(QStringLiteral("<br/>")));
    // Three lines, each a label followed by its date as formatted by PedidoTexts::dateTime.
    m_datas->setText(QStringLiteral("%1 %2<br/>%3 %4<br/>%5 %6")
                         .arg(tr("Emissão:"), PedidoTexts::dateTime(pedido.dtaEmissao), tr("Prazo:"),
                              PedidoTexts::dateTime(pedido.dtaPrazo), tr("Conclusão:"),
                              PedidoTexts::dateTime(pedido.dtaConclusao)));
    m_acoes->populateAddresses();
}

void PedidoGeralTab::refresh(bool readOnly)
{
    m_acoes->setVisible(!readOnly);
    const std::optional<Pedido> &pedido = m_form.pedido();
    if (pedido) {
        const StatusTagSpec payment =
            paymentSpec(pedido->flgSituacaoPagamento, pedido->desFlgSituacaoPagamento);
        m_paymentSummary->setSpec(payment);
        const std::optional<PedidoEntrega> entrega = m_form.currentEntrega();
        // With no delivery record, the tag is built from an empty code and an empty text.
        const StatusTagSpec delivery = entrega
                                           ? deliverySpec(entrega->flgTipoEntrega, entrega->desFlgTipoEntrega)
                                           : deliverySpec({}, {});
        m_deliverySummary->setSpec(delivery);
        m_totalSummary->setText(pedido->valorTotal.toString());
        // The card is hidden when there is no delivery record or the record has no address, and
        // the old text is then left as it was.
        const bool hasAddress = entrega && entrega->endereco;
        m_enderecoCard->setVisible(hasAddress);
        if (hasAddress) {
            const Endereco &e = *entrega->endereco;
            // Up to three lines: "logradouro, bairro", then "cidade / uf" with the CEP appended
            // when it has one, then the complemento when it is not empty.
            QStringList lines{QStringLiteral("%1, %2").arg(e.logradouro, e.bairro)};
            QString place = QStringLiteral("%1 / %2").arg(e.cidade, e.uf);
            if (!e.cep.isEmpty())
                place += tr(" · CEP: ") + e.cep;
            lines << place;
            if (!e.complemento.isEmpty())
                lines << e.complemento;
            m_endereco->setText(lines.join(QLatin1Char('\n')));
        }
    }
    // The actions panel is refreshed even when no order is loaded.
    m_acoes->refresh();
}
