/*
 * Shows the screen for registering a payment by hand and forwards its edits to a CobrancaFlow. The
 * constructor builds the widgets once and wires each input straight to a flow setter, with the
 * flow as the connection context so the connections end with it. refresh then reads everything
 * back from the flow and sets each widget's text, visibility and enabled state, so the panel keeps
 * no choices of its own. The dialog calls refresh on every flow change.
 */
#include "features/cobranca/CobrancaManualPanel.h"

#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "components/StatusTag.h"
#include "features/cobranca/CobrancaFlow.h"
#include "features/cobranca/CobrancaKit.h"
#include "services/StatusPagamento.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CobrancaManualPanel::CobrancaManualPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_manualIcon = new QLabel(this);
    m_manualIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_manualIcon);
    m_manualAmount = CobrancaKit::largeAmount(this, QStringLiteral("manualAmount"));
    layout->addWidget(m_manualAmount);
    m_change = new QLabel(this);
    m_change->setObjectName(QStringLiteral("troco"));
    m_change->setAlignment(Qt::AlignCenter);
    m_change->setStyleSheet(QStringLiteral("background: #fffbeb; color: #92400e; border: 1px solid #f59e0b;"
                                           "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_change);
    m_instruction = new QLabel(this);
    m_instruction->setObjectName(QStringLiteral("instrucao"));
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_instruction);

    // The card box groups type, installments and brand; refresh shows it only for card methods and
    // disables it while a registration is unconfirmed.
    m_cardBox = new QWidget(this);
    auto *card = new QVBoxLayout(m_cardBox);
    card->setContentsMargins(0, 0, 0, 0);
    card->addWidget(new QLabel(tr("Tipo"), m_cardBox));
    auto *toggles = new QHBoxLayout;
    m_debito = new QPushButton(tr("Débito"), m_cardBox);
    m_debito->setObjectName(QStringLiteral("tipoDebito"));
    m_credito = new QPushButton(tr("Crédito"), m_cardBox);
    m_credito->setObjectName(QStringLiteral("tipoCredito"));
    const QString primary = m_theme.color(QStringLiteral("primary")).name();
    // The toggles are checkable only to get the checked style; refresh sets their checked state
    // from the flow's card type, so a click's own toggling does not decide it.
    for (QPushButton *toggle : {m_debito, m_credito}) {
        toggle->setCheckable(true);
        // Off so the button never becomes the dialog's default, which leaves Enter to the dialog's
        // key handling.
        toggle->setAutoDefault(false);
        toggle->setStyleSheet(
            QStringLiteral("QPushButton:checked { border: 2px solid %1; color: %1; font-weight: 700; }")
                .arg(primary));
        toggles->addWidget(toggle);
    }
    connect(m_debito, &QPushButton::clicked, &m_flow,
            [this] { m_flow.setCardType(CobrancaFlow::CardType::Debito); });
    connect(m_credito, &QPushButton::clicked, &m_flow,
            [this] { m_flow.setCardType(CobrancaFlow::CardType::Credito); });
    card->addLayout(toggles);
    m_installmentsRow = new QWidget(m_cardBox);
    auto *installments = new QVBoxLayout(m_installmentsRow);
    installments->setContentsMargins(0, 0, 0, 0);
    installments->addWidget(new QLabel(tr("Parcelas"), m_installmentsRow));
    m_installments = new CustomSelect(m_theme, m_installmentsRow);
    m_installments->setObjectName(QStringLiteral("parcelas"));
    m_installments->setPlaceholder(tr("Selecione..."));
    // Option values are the installment counts as text ("1", "2", ...), so toInt gives the count
    // back; refresh builds them.
    connect(m_installments, &CustomSelect::valueChosen, &m_flow,
            [this](const QString &value) { m_flow.setInstallments(value.toInt()); });
    installments->addWidget(m_installments);
    card->addWidget(m_installmentsRow);
    card->addWidget(new QLabel(tr("Bandeira (opcional)"), m_cardBox));
    m_brand = new CustomSelect(m_theme, m_cardBox);
    m_brand->setObjectName(QStringLiteral("bandeira"));
    m_brand->setPlaceholder(tr("Selecione..."));
    m_brand->setOptions({{QStringLiteral("VISA"), tr("Visa")},
                         {QStringLiteral("MASTERCARD"), tr("Mastercard")},
                         {QStringLiteral("ELO"), tr("Elo")},
                         {QStringLiteral("AMEX"), tr("American Express")},
                         {QStringLiteral("HIPERCARD"), tr("Hipercard")},
                         {QStringLiteral("OUTRO"), tr("Outra")}});
    // The flow stores a missing brand as an empty optional, not an empty string; refresh maps it
    // back the same way.
    connect(m_brand, &CustomSelect::valueChosen, &m_flow, [this](const QString &value) {
        m_flow.setBrand(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    });
    card->addWidget(m_brand);
    layout->addWidget(m_cardBox);

    layout->addWidget(new QLabel(tr("Observação (opcional)"), this));
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("observacao"));
    m_note->setPlaceholderText(tr("Ex: Troco para R$ 100"));
    // textEdited fires only when the user types, so the note reaches the flow as it is written;
    // refresh never writes the field back.
    connect(m_note, &QLineEdit::textEdited, &m_flow, &CobrancaFlow::setNote);
    layout->addWidget(m_note);
    m_manualError = CobrancaKit::errorBox(this);
    layout->addWidget(m_manualError);
    m_waiting = new QLabel(this);
    m_waiting->setObjectName(QStringLiteral("aguardandoConfirmacao"));
    m_waiting->setWordWrap(true);
    m_waiting->setStyleSheet(QStringLiteral("background: #fffbeb; color: #92400e; border: 1px solid #f59e0b;"
                                            "border-radius: 8px; padding: 8px;"));
    m_waiting->hide();
    layout->addWidget(m_waiting);
    auto *confirmRow = new QHBoxLayout;
    m_confirmBusy = new Spinner(18, this);
    confirmRow->addWidget(m_confirmBusy);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmarPagamento"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    m_confirm->setAutoDefault(false);
    m_confirm->setIcon(
        SvgIcons::icon(QStringLiteral("check"), m_theme.color(QStringLiteral("primary-foreground"))));
    // The returned task is not awaited; the busy state and the outcome reach the panel through the
    // flow's changed signal and the next refresh.
    connect(m_confirm, &QPushButton::clicked, &m_flow, [this] { m_flow.confirmManual(); });
    confirmRow->addWidget(m_confirm, 1);
    layout->addLayout(confirmRow);
}

void CobrancaManualPanel::refresh()
{
    // Picks icon and tint by method: PIX a green phone, cash an amber note, stored credit a blue
    // note, and any other method, or none, the primary-coloured card.
    const std::optional<FormaPagamento> method = m_flow.method();
    QString icon = QStringLiteral("credit-card");
    QString hue = m_theme.color(QStringLiteral("primary")).name();
    if (method == FormaPagamento::Pix) {
        icon = QStringLiteral("smartphone");
        hue = QStringLiteral("#16a34a");
    } else if (method == FormaPagamento::Dinheiro) {
        icon = QStringLiteral("banknote");
        hue = QStringLiteral("#d97706");
    } else if (method == FormaPagamento::Saldo) {
        icon = QStringLiteral("banknote");
        hue = QStringLiteral("#2563eb");
    }
    m_manualIcon->setPixmap(SvgIcons::pixmap(icon, QColor(hue), 40));
    m_manualAmount->setText(m_flow.shownAmount().toString());
    // Set only for cash above the amount due. For example, 100,00 handed over on 90,00 due shows
    // change of 10,00, while the large amount shows the 90,00 due.
    const auto change = m_flow.cashChange();
    m_change->setVisible(change.has_value());
    if (change)
        m_change->setText(
            tr("Valor Entregue: %1\nTroco: %2").arg(change->first.toString(), change->second.toString()));
    m_instruction->setText(m_flow.instruction());
    const bool card = method && FormasPagamento::isCard(*method);
    m_cardBox->setVisible(card);
    const bool credit = m_flow.cardType() == CobrancaFlow::CardType::Credito;
    m_debito->setChecked(!credit);
    m_credito->setChecked(credit);
    // The installments row needs both a card method and the credit type; with debit it stays
    // hidden.
    m_installmentsRow->setVisible(card && credit);
    SelectOptions installments;
    // There is one label per installment count, so option k carries the value "k" and the k-th
    // label: ["1x de R$ 90,00 (à vista)", "2x de R$ 45,00"] gives ("1", first) and ("2", second).
    const QStringList labels = m_flow.installmentLabels();
    for (int k = 1; k <= labels.size(); ++k)
        installments.append({QString::number(k), labels.at(k - 1)});
    // Options are replaced only when they differ, so a refresh with an unchanged amount does not
    // rebuild the select; the current count is then selected by its value.
    if (installments != m_installments->options())
        m_installments->setOptions(installments);
    m_installments->setValue(QString::number(m_flow.installments()));
    m_brand->setValue(m_flow.brand().value_or(QString()));
    m_manualError->setText(m_flow.error());
    m_manualError->setVisible(!m_flow.error().isEmpty());
    // A payment waiting for the server's word stays as it was confirmed.
    const bool unconfirmed = m_flow.isUnconfirmed();
    m_waiting->setText(m_flow.waitingNote());
    m_waiting->setVisible(unconfirmed);
    // While unconfirmed, the request is resent exactly as it was, so the fields that feed it are
    // locked; the confirm button stays enabled through canConfirm so it can send the request
    // again.
    m_cardBox->setEnabled(!unconfirmed);
    m_note->setEnabled(!unconfirmed);
    m_confirmBusy->setVisible(m_flow.isBusy());
    m_confirm->setText(m_flow.isBusy()   ? tr("Registrando...")
                       : unconfirmed     ? tr("Enviar novamente (Enter)")
                                         : tr("Confirmar Pagamento (Enter)"));
    m_confirm->setEnabled(m_flow.canConfirm());
}
