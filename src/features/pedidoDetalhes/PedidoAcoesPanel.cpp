/*
 * Builds three cards side by side for order status, payment situation and delivery form. Each
 * input writes straight into the shared PedidoDetailsForm through its setters, and refresh() reads
 * the form back to decide what each card shows. The constructor builds every widget once, with
 * empty status tags and an empty status list. populateAddresses fills the address choice from the
 * form's active addresses, and refresh must run after each form change. refresh only writes a text
 * field back when its text differs from the form, so a refresh caused by typing leaves the field
 * and its cursor as they are.
 */
#include "features/pedidoDetalhes/PedidoAcoesPanel.h"

#include "components/AmountReading.h"
#include "components/CustomSelect.h"
#include "components/StatusTag.h"
#include "features/pedidoDetalhes/DetailsKit.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"
#include "services/PedidoCodes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace DetailsKit;

namespace {

// Builds the one-line label of an address and skips empty parts: a star for the default address
// (flgEnderecoPadrao "Y"), the street, "- district", then "- city/UF". Example: default, "Rua A
// 10", "Centro", "Recife", "PE" gives "★ Rua A 10 - Centro - Recife/PE". With only street and city
// it gives "Rua A 10 - Recife". A non-default address with every part empty gives an empty string.
QString addressText(const Endereco &e)
{
    QString text = e.flgEnderecoPadrao == u"Y" ? QStringLiteral("★ ") : QString();
    QStringList parts;
    if (!e.logradouro.isEmpty())
        parts << e.logradouro;
    if (!e.bairro.isEmpty())
        parts << QStringLiteral("- ") + e.bairro;
    QStringList place;
    if (!e.cidade.isEmpty())
        place << e.cidade;
    if (!e.uf.isEmpty())
        place << e.uf;
    if (!place.isEmpty())
        parts << QStringLiteral("- ") + place.join(QLatin1Char('/'));
    return text + parts.join(QLatin1Char(' '));
}

} // namespace

// form and theme are held by reference, so both must outlive the panel. Every card writes to this
// same form.
PedidoAcoesPanel::PedidoAcoesPanel(PedidoDetailsForm &form, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_theme(theme)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(label(tr("Ações"), "cardTitle"));
    auto *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);
    // Three cards of one width, whatever their fields ask for.
    row->addWidget(buildStatusCard(), 1);
    row->addWidget(buildPaymentCard(), 1);
    row->addWidget(buildDeliveryCard(), 1);
    outer->addLayout(row);
}

// card() returns the inner layout and hands back its outer frame through the last argument. The
// frame is what goes into the row. The status choice starts with no options, and refresh fills it
// from the statuses the form allows.
QWidget *PedidoAcoesPanel::buildStatusCard()
{
    QWidget *frame = nullptr;
    QVBoxLayout *status = card(tr("Status do Pedido"), nullptr, &frame);
    m_statusCurrent = new StatusTag({}, m_theme);
    status->addWidget(m_statusCurrent, 0, Qt::AlignLeft);
    status->addWidget(label(tr("Novo status")));
    m_novoStatus = new CustomSelect(m_theme);
    m_novoStatus->setObjectName(QStringLiteral("novoStatus"));
    m_novoStatus->setPlaceholder(tr("Selecione..."));
    // The chosen code goes straight to the form. The panel keeps no copy, and refresh sets the
    // shown value back from the form.
    connect(m_novoStatus, &CustomSelect::valueChosen, &m_form, &PedidoDetailsForm::setNovoStatus);
    status->addWidget(m_novoStatus);
    // This box and m_novoStatus are shown one at a time, depending on whether any transition is
    // allowed.
    m_noTransitions = label(tr("Não há alterações permitidas"), "dashedBox");
    status->addWidget(m_noTransitions);
    m_statusNoteLabel = label({});
    // Rich text lets refresh append a red asterisk when the note becomes required for a
    // cancellation.
    m_statusNoteLabel->setTextFormat(Qt::RichText);
    status->addWidget(m_statusNoteLabel);
    m_statusNote = noteField(QStringLiteral("statusNote"));
    // Each edit, including a setPlainText from refresh, pushes the whole note text to the form.
    connect(m_statusNote, &QPlainTextEdit::textChanged, this,
            [this] { m_form.setStatusNote(m_statusNote->toPlainText()); });
    status->addWidget(m_statusNote);
    m_statusNoteError = errorLabel();
    status->addWidget(m_statusNoteError);
    m_statusError = errorLabel();
    status->addWidget(m_statusError);
    // Shown only while the form awaits confirmation of a cancellation. The footer's confirm
    // buttons act on it.
    m_confirmBox = new QFrame;
    m_confirmBox->setObjectName(QStringLiteral("warningBox"));
    auto *confirmLayout = new QVBoxLayout(m_confirmBox);
    auto *confirmTitle = label(tr("Confirmar cancelamento"));
    confirmTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    confirmLayout->addWidget(confirmTitle);
    confirmLayout->addWidget(label(tr("Este pedido será marcado como cancelado e não poderá ser reaberto.")));
    status->addWidget(m_confirmBox);
    status->addStretch();
    return frame;
}

QWidget *PedidoAcoesPanel::buildPaymentCard()
{
    QWidget *frame = nullptr;
    QVBoxLayout *payment = card(tr("Situação do Pagamento"), nullptr, &frame);
    m_paymentCurrent = new StatusTag({}, m_theme);
    payment->addWidget(m_paymentCurrent, 0, Qt::AlignLeft);
    payment->addWidget(label(tr("Nova situação")));
    m_novaSituacao = new CustomSelect(m_theme);
    m_novaSituacao->setObjectName(QStringLiteral("novaSituacao"));
    m_novaSituacao->setPlaceholder(tr("Selecione..."));
    // A fixed list built once from PedidoCodes. The first entry has an empty value and reads
    // "Selecione...".
    SelectOptions situacoes{{QString(), tr("Selecione...")}};
    for (const QString &code : PedidoCodes::situacaoPagamentoCodes())
        situacoes.append({code, PedidoCodes::situacaoPagamento(code)});
    m_novaSituacao->setOptions(situacoes);
    connect(m_novaSituacao, &CustomSelect::valueChosen, &m_form,
            &PedidoDetailsForm::setNovaSituacaoPagamento);
    payment->addWidget(m_novaSituacao);
    // Shown by refresh only when the chosen situation is "C" or "I".
    m_amountArea = new QWidget;
    auto *amount = new QVBoxLayout(m_amountArea);
    amount->setContentsMargins(0, 0, 0, 0);
    // Rich text is needed for the red asterisk in the label.
    auto *amountLabel = label(tr("Valor pago") + QStringLiteral(" <span style=\"color:#dc2626;\">*</span>"));
    amountLabel->setTextFormat(Qt::RichText);
    amount->addWidget(amountLabel);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(label(QStringLiteral("R$"), "muted"));
    m_valorPago = new QLineEdit;
    m_valorPago->setObjectName(QStringLiteral("valorPago"));
    m_valorPago->setPlaceholderText(QStringLiteral("0,00"));
    // Accepts up to 16 characters made of digits, dots and commas, including an empty text.
    // Turning the text into an amount is left to the form.
    m_valorPago->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,16}")), m_valorPago));
    // textEdited fires only on user edits, not on the setText in refresh, so writing the form's
    // value back does not echo into the form.
    connect(m_valorPago, &QLineEdit::textEdited, &m_form, &PedidoDetailsForm::setValorPago);
    amountRow->addWidget(m_valorPago, 1);
    amount->addLayout(amountRow);
    amount->addWidget(new AmountReading(m_valorPago, m_amountArea));
    // Filled from the form's resumo by refresh, and hidden while there is none.
    m_totals = label({}, "muted");
    m_totals->setTextFormat(Qt::RichText);
    amount->addWidget(m_totals);
    payment->addWidget(m_amountArea);
    // Shown only for situation "C".
    m_comprovanteArea = new QWidget;
    auto *proof = new QVBoxLayout(m_comprovanteArea);
    proof->setContentsMargins(0, 0, 0, 0);
    proof->addWidget(label(tr("Referência do comprovante")));
    m_comprovante = new QLineEdit;
    m_comprovante->setObjectName(QStringLiteral("comprovante"));
    m_comprovante->setPlaceholderText(tr("Ex: PIX 14:30 Banco X, Recibo #123..."));
    connect(m_comprovante, &QLineEdit::textEdited, &m_form, &PedidoDetailsForm::setComprovante);
    proof->addWidget(m_comprovante);
    proof->addWidget(label(tr("Informe uma referência para identificar o pagamento (opcional)."), "hint"));
    payment->addWidget(m_comprovanteArea);
    m_valorError = errorLabel();
    payment->addWidget(m_valorError);
    m_paymentError = errorLabel();
    payment->addWidget(m_paymentError);
    payment->addStretch();
    return frame;
}

QWidget *PedidoAcoesPanel::buildDeliveryCard()
{
    QWidget *frame = nullptr;
    QVBoxLayout *delivery = card(tr("Forma de Entrega"), nullptr, &frame);
    m_deliveryCurrent = new StatusTag({}, m_theme);
    delivery->addWidget(m_deliveryCurrent, 0, Qt::AlignLeft);
    m_novaFormaLabel = label(tr("Nova forma"));
    delivery->addWidget(m_novaFormaLabel);
    m_novaForma = new CustomSelect(m_theme);
    m_novaForma->setObjectName(QStringLiteral("novaForma"));
    m_novaForma->setPlaceholder(tr("Selecione..."));
    // Only the two codes "R" and "E" are offered, each labelled by PedidoCodes. "E" is the one
    // that opens the address area.
    m_novaForma->setOptions({{QString(), tr("Selecione...")},
                             {QStringLiteral("R"), PedidoCodes::formaEntrega(QStringLiteral("R"))},
                             {QStringLiteral("E"), PedidoCodes::formaEntrega(QStringLiteral("E"))}});
    connect(m_novaForma, &CustomSelect::valueChosen, &m_form, &PedidoDetailsForm::setNovaForma);
    delivery->addWidget(m_novaForma);
    m_noDeliveryChange = label(tr("Não há alterações permitidas"), "dashedBox");
    delivery->addWidget(m_noDeliveryChange);
    // Shown only when "E" is chosen and the customer has no active address.
    m_noAddressHint = label(tr("Cadastre um endereço no cliente para habilitar entregas."));
    m_noAddressHint->setStyleSheet(QStringLiteral("color:#d97706;"));
    delivery->addWidget(m_noAddressHint);
    m_addressArea = new QWidget;
    auto *address = new QVBoxLayout(m_addressArea);
    address->setContentsMargins(0, 0, 0, 0);
    address->addWidget(label(tr("Endereço de entrega")));
    m_enderecoSelect = new CustomSelect(m_theme);
    m_enderecoSelect->setObjectName(QStringLiteral("enderecoSelect"));
    connect(m_enderecoSelect, &CustomSelect::valueChosen, this, [this](const QString &value) {
        // An empty value (the placeholder or "Sem endereços") clears the address. Any other value
        // is an address code put there by populateAddresses and is turned back into an int.
        m_form.setEndereco(value.isEmpty() ? std::nullopt : std::optional<int>(value.toInt()));
    });
    address->addWidget(m_enderecoSelect);
    m_enderecoError = errorLabel();
    address->addWidget(m_enderecoError);
    address->addWidget(label(tr("Observação")));
    m_entregaNote = noteField(QStringLiteral("entregaNote"));
    m_entregaNote->setPlaceholderText(tr("Notas adicionais (opcional)"));
    connect(m_entregaNote, &QPlainTextEdit::textChanged, this,
            [this] { m_form.setEntregaNote(m_entregaNote->toPlainText()); });
    address->addWidget(m_entregaNote);
    delivery->addWidget(m_addressArea);
    m_deliveryError = errorLabel();
    delivery->addWidget(m_deliveryError);
    delivery->addStretch();
    return frame;
}

// Rebuilds the address choice from the form's active addresses, each keyed by its codEndereco as
// text. With no address the only entry is "Sem endereços" and the select is disabled. Example: two
// addresses give three options and an enabled select. refresh does not call this, so it must be
// called again whenever the address list changes.
void PedidoAcoesPanel::populateAddresses()
{
    SelectOptions options{{QString(), tr("Selecione...")}};
    for (const Endereco &e : m_form.activeAddresses())
        options.append({QString::number(e.codEndereco), addressText(e)});
    if (options.size() == 1)
        options = {{QString(), tr("Sem endereços")}};
    m_enderecoSelect->setOptions(options);
    m_enderecoSelect->setEnabled(options.size() > 1);
}

void PedidoAcoesPanel::refresh()
{
    // The three tags change only when an order is loaded. Before that they keep their empty spec.
    if (const std::optional<Pedido> &pedido = m_form.pedido()) {
        m_statusCurrent->setSpec(statusSpec(pedido->flgSituacaoPedido, pedido->desFlgSituacaoPedido));
        m_paymentCurrent->setSpec(paymentSpec(pedido->flgSituacaoPagamento, pedido->desFlgSituacaoPagamento));
        const std::optional<PedidoEntrega> entrega = m_form.currentEntrega();
        // With no current delivery, the tag gets the spec built from empty code and text.
        m_deliveryCurrent->setSpec(entrega ? deliverySpec(entrega->flgTipoEntrega, entrega->desFlgTipoEntrega)
                                           : deliverySpec({}, {}));
    }
    const QStringList allowed = m_form.allowedStatuses();
    SelectOptions statuses{{QString(), tr("Selecione...")}};
    for (const QString &code : allowed)
        statuses.append({code, PedidoCodes::situacaoPedido(code)});
    // The options are replaced only when the allowed list changed, so an unchanged list is not
    // rebuilt on every refresh.
    if (m_novoStatus->options() != statuses)
        m_novoStatus->setOptions(statuses);
    m_novoStatus->setValue(m_form.novoStatus());
    m_novoStatus->setVisible(!allowed.isEmpty());
    m_noTransitions->setVisible(allowed.isEmpty());
    // "C" as the new status means cancelling. The note label gains a red asterisk and its
    // placeholder asks for the reason.
    const bool cancelling = m_form.novoStatus() == u"C";
    m_statusNoteLabel->setText(
        tr("Observação") +
        (cancelling ? QStringLiteral(" <span style=\"color:#dc2626;\">*</span>") : QString()));
    m_statusNote->setPlaceholderText(cancelling ? tr("Informe o motivo do cancelamento...")
                                                : tr("Detalhes adicionais (opcional)"));
    if (m_statusNote->toPlainText() != m_form.statusNote())
        m_statusNote->setPlainText(m_form.statusNote());
    showError(m_statusNoteError, m_form.fieldError(PedidoDetailsForm::Field::StatusNote));
    showError(m_statusError, m_form.cardError(PedidoDetailsForm::Change::Status));
    m_confirmBox->setVisible(m_form.awaitingConfirmation());

    m_novaSituacao->setValue(m_form.novaSituacaoPagamento());
    // Both "C" and "I" need an amount. Only "C" also shows the receipt reference below.
    const bool paying = m_form.novaSituacaoPagamento() == u"C" || m_form.novaSituacaoPagamento() == u"I";
    m_amountArea->setVisible(paying);
    if (m_valorPago->text() != m_form.valorPago())
        m_valorPago->setText(m_form.valorPago());
    // The text is rewritten only when a resumo exists. The visibility line hides old text when
    // there is none.
    if (const auto &resumo = m_form.resumo()) {
        m_totals->setText(
            QStringLiteral("%1 %2<br/>%3 <span style=\"color:#16a34a;\">%4</span><br/>%5 <b>%6</b>")
                .arg(tr("Total do Pedido:"), resumo->valorTotal.toString(), tr("Já Pago:"),
                     resumo->valorPago.toString(), tr("Restante:"), resumo->valorPendente.toString()));
    }
    m_totals->setVisible(m_form.resumo().has_value());
    m_comprovanteArea->setVisible(m_form.novaSituacaoPagamento() == u"C");
    if (m_comprovante->text() != m_form.comprovante())
        m_comprovante->setText(m_form.comprovante());
    showError(m_valorError, m_form.fieldError(PedidoDetailsForm::Field::ValorPago));
    showError(m_paymentError, m_form.cardError(PedidoDetailsForm::Change::Pagamento));

    // A handed-out or cancelled order keeps the delivery form it had.
    const bool deliveryChangeable = m_form.canChangeEntrega();
    m_novaFormaLabel->setVisible(deliveryChangeable);
    m_novaForma->setVisible(deliveryChangeable);
    m_noDeliveryChange->setVisible(!deliveryChangeable);
    m_novaForma->setValue(m_form.novaForma());
    // The address area needs both a changeable delivery and "E" chosen. The no-address hint also
    // needs an empty address list.
    const bool entregando = deliveryChangeable && m_form.novaForma() == u"E";
    m_noAddressHint->setVisible(entregando && m_form.activeAddresses().isEmpty());
    m_addressArea->setVisible(entregando);
    // An empty value selects the placeholder entry when the form holds no address.
    m_enderecoSelect->setValue(m_form.endereco() ? QString::number(*m_form.endereco()) : QString());
    if (m_entregaNote->toPlainText() != m_form.entregaNote())
        m_entregaNote->setPlainText(m_form.entregaNote());
    showError(m_enderecoError, m_form.fieldError(PedidoDetailsForm::Field::Endereco));
    showError(m_deliveryError, m_form.cardError(PedidoDetailsForm::Change::Entrega));
}
