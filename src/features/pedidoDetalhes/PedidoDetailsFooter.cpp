/*
 * Builds the bottom bar: chips for the pending change types with a count text, "Recibo", "Cobrar",
 * the cancellation confirm group, "Salvar Alterações" with a count badge, and "Fechar". Some
 * buttons re-emit as signals for the dialog; others call the form directly (backToEditing,
 * confirmCancellation, save). refresh takes the read-only flag, whether "Geral" is shown and
 * charging rights, and sets every visibility and text from the form's state. While the form awaits
 * confirmation, the confirm group replaces the pending chips and the save button.
 */
#include "features/pedidoDetalhes/PedidoDetailsFooter.h"

#include "features/pedidoDetalhes/DetailsKit.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace DetailsKit;

PedidoDetailsFooter::PedidoDetailsFooter(PedidoDetailsForm &form, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    m_pending = new QWidget;
    auto *pending = new QHBoxLayout(m_pending);
    pending->setContentsMargins(0, 0, 0, 0);
    m_chipStatus = chip(tr("Status"), "#2563eb");
    m_chipEntrega = chip(tr("Entrega"), "#7c3aed");
    m_chipPagamento = chip(tr("Pagamento"), "#16a34a");
    m_pendingCount = label({}, "pendingCount");
    m_pendingCount->setWordWrap(false);
    // The casts give the initializer list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(m_chipStatus), static_cast<QWidget *>(m_chipEntrega),
                       static_cast<QWidget *>(m_chipPagamento), static_cast<QWidget *>(m_pendingCount)})
        pending->addWidget(w);
    layout->addWidget(m_pending);
    layout->addStretch();

    const QColor foreground = theme.color(QStringLiteral("foreground"));
    m_receipt = new QPushButton(SvgIcons::icon(QStringLiteral("receipt"), foreground), tr("Recibo"));
    m_receipt->setObjectName(QStringLiteral("receiptButton"));
    m_receipt->setToolTip(tr("Imprimir recibo"));
    connect(m_receipt, &QPushButton::clicked, this, &PedidoDetailsFooter::receiptRequested);
    layout->addWidget(m_receipt);
    m_charge = new QPushButton(SvgIcons::icon(QStringLiteral("banknote"), foreground), tr("Cobrar"));
    m_charge->setObjectName(QStringLiteral("chargeButton"));
    m_charge->setToolTip(tr("Realizar cobrança"));
    connect(m_charge, &QPushButton::clicked, this, &PedidoDetailsFooter::chargeRequested);
    layout->addWidget(m_charge);

    m_confirmFooter = new QWidget;
    auto *confirm = new QHBoxLayout(m_confirmFooter);
    confirm->setContentsMargins(0, 0, 0, 0);
    auto *ask = label(tr("Confirme o cancelamento"));
    ask->setStyleSheet(QStringLiteral("color:#d97706; font-weight:600;"));
    ask->setWordWrap(false);
    confirm->addWidget(ask);
    auto *back = new QPushButton(tr("Cancelar"));
    back->setObjectName(QStringLiteral("backToEditing"));
    connect(back, &QPushButton::clicked, &m_form, &PedidoDetailsForm::backToEditing);
    confirm->addWidget(back);
    m_confirm = new QPushButton(tr("Confirmar Cancelamento"));
    m_confirm->setObjectName(QStringLiteral("confirmCancel"));
    m_confirm->setProperty("variant", QStringLiteral("destructive"));
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_form.confirmCancellation(); });
    confirm->addWidget(m_confirm);
    layout->addWidget(m_confirmFooter);

    m_save = new QPushButton(tr("Salvar Alterações"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    // The count badge is laid out inside the save button, on its right. The trailing spaces added
    // to the label in refresh keep room for it.
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 6, 0);
    saveLayout->addStretch();
    m_saveCount = chip({}, "rgba(255,255,255,0.25)");
    m_saveCount->setObjectName(QStringLiteral("saveCount"));
    saveLayout->addWidget(m_saveCount);
    connect(m_save, &QPushButton::clicked, this, [this] { m_form.save(); });
    layout->addWidget(m_save);

    auto *close = new QPushButton(tr("Fechar"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &PedidoDetailsFooter::closeRequested);
    layout->addWidget(close);
}

// The pending chips show only on "Geral", outside read-only mode and outside confirmation, and
// only when something is pending. Each chip shows for its own change type. Example: Status and
// Pagamento pending show those two chips and a badge of "2". A single pending change hides the
// badge.
void PedidoDetailsFooter::refresh(bool readOnly, bool onGeral, bool canCharge)
{
    const std::optional<Pedido> &pedido = m_form.pedido();
    const bool loaded = pedido.has_value() && !m_form.isLoading();
    const QList<PedidoDetailsForm::Change> pending = m_form.pendingChanges();
    const bool confirming = m_form.awaitingConfirmation();
    m_pending->setVisible(!readOnly && onGeral && !pending.isEmpty() && !confirming);
    m_chipStatus->setVisible(pending.contains(PedidoDetailsForm::Change::Status));
    m_chipEntrega->setVisible(pending.contains(PedidoDetailsForm::Change::Entrega));
    m_chipPagamento->setVisible(pending.contains(PedidoDetailsForm::Change::Pagamento));
    m_pendingCount->setText(QStringLiteral("· ") + m_form.pendingText());
    m_receipt->setVisible(!readOnly);
    m_receipt->setEnabled(loaded);
    // Hidden without an order and when the payment situation is "C".
    m_charge->setVisible(!readOnly && canCharge && pedido && pedido->flgSituacaoPagamento != u"C");
    m_confirmFooter->setVisible(!readOnly && onGeral && confirming);
    m_confirm->setText(m_form.isSaving() ? tr("Salvando...") : tr("Confirmar Cancelamento"));
    m_confirm->setEnabled(!m_form.isSaving());
    m_save->setVisible(!readOnly && onGeral && !confirming);
    // Saving wins over "Nenhuma alteração", which wins over the normal label.
    m_save->setText(m_form.isSaving()   ? tr("Salvando alterações...")
                    : pending.isEmpty() ? tr("Nenhuma alteração")
                                        : QString(tr("Salvar Alterações") + QStringLiteral("      ")));
    m_saveCount->setText(QString::number(pending.size()));
    m_saveCount->setVisible(pending.size() > 1 && !m_form.isSaving());
    // Enabling depends only on the form's canSave, not on the label chosen above.
    m_save->setEnabled(m_form.canSave());
}
