/*
 * Runs the first step of a charge: the amount field, the wallet credit button, four method buttons
 * and the continue button, all reading and writing one shared CobrancaFlow. Typing is passed to
 * the flow as raw text, and leaving the field lets the flow settle the amount and writes its
 * formatted form back. Method clicks tell the flow and then call refresh, which sets every
 * widget's text, visibility, check and enabled state from the flow. Widgets hold no state of their
 * own beyond that, so refresh must run after anything changes the flow.
 */
#include "features/cobranca/CobrancaSelecaoPanel.h"

#include "components/AmountReading.h"
#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "components/StatusTag.h"
#include "features/cobranca/CobrancaFlow.h"
#include "features/cobranca/CobrancaKit.h"
#include "services/StatusPagamento.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CobrancaSelecaoPanel::CobrancaSelecaoPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Valor a cobrar"), this));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("valorCobrar"));
    m_amount->setPlaceholderText(QStringLiteral("0,00"));
    // Each edit goes to the flow as raw text; the field is not rewritten while typing, so the
    // cursor stays where the user put it.
    connect(m_amount, &QLineEdit::textEdited, &m_flow, &CobrancaFlow::setAmountText);
    // On leaving the field the flow settles the amount first, then the field shows its formatted
    // form; a zero amount leaves the field empty so the "0,00" placeholder shows again.
    connect(m_amount, &QLineEdit::editingFinished, &m_flow, [this] {
        m_flow.amountFieldLeft();
        const Money amount = m_flow.amount();
        m_amount->setText(amount.isZero() ? QString() : amount.toInputText());
    });
    amountRow->addWidget(m_amount, 1);
    layout->addLayout(amountRow);
    layout->addWidget(new AmountReading(m_amount, this));
    m_pendingLine = new QLabel(this);
    m_pendingLine->setObjectName(QStringLiteral("muted"));
    layout->addWidget(m_pendingLine);

    layout->addWidget(new QLabel(tr("Formato de Recebimento"), this));
    // A small spinner row that refresh shows in place of the credit button while the flow is
    // loading.
    m_saldoLoading = new QWidget(this);
    auto *loading = new QHBoxLayout(m_saldoLoading);
    loading->addWidget(new Spinner(16, m_saldoLoading));
    loading->addStretch();
    layout->addWidget(m_saldoLoading);
    m_saldo = new QPushButton(this);
    m_saldo->setObjectName(QStringLiteral("metodoSALDO"));
    m_saldo->setCheckable(true);
    m_saldo->setAutoDefault(false);
    m_saldo->setMinimumHeight(52);
    m_saldo->setIcon(SvgIcons::icon(QStringLiteral("wallet"), QColor(QStringLiteral("#2563eb")), 18));
    // A grid layout inside the button only pins the key hint to its top-right corner.
    auto *saldoCorner = new QGridLayout(m_saldo);
    saldoCorner->setContentsMargins(0, 2, 6, 0);
    saldoCorner->addWidget(CobrancaKit::keyHint(QStringLiteral("F7"), m_saldo), 0, 0, Qt::AlignTop | Qt::AlignRight);
    // The credit button is kept apart from m_methods, so refresh sets its visibility and check on
    // its own.
    connect(m_saldo, &QPushButton::clicked, this, [this] {
        m_flow.chooseMethod(FormaPagamento::Saldo);
        refresh();
    });
    layout->addWidget(m_saldo);

    auto *grid = new QGridLayout;
    grid->addWidget(methodButton(FormaPagamento::Credito, tr("Crédito"), QStringLiteral("credit-card"),
                                 QStringLiteral("F3"), QStringLiteral("#2563eb")),
                    0, 0);
    grid->addWidget(methodButton(FormaPagamento::Debito, tr("Débito"), QStringLiteral("credit-card"),
                                 QStringLiteral("F4"), QStringLiteral("#7c3aed")),
                    0, 1);
    grid->addWidget(methodButton(FormaPagamento::Pix, tr("PIX"), QStringLiteral("smartphone"),
                                 QStringLiteral("F5"), QStringLiteral("#32BCAD")),
                    0, 2);
    grid->addWidget(methodButton(FormaPagamento::Dinheiro, tr("Dinheiro"), QStringLiteral("banknote"),
                                 QStringLiteral("F6"), QStringLiteral("#d97706")),
                    0, 3);
    layout->addLayout(grid);
    m_selecaoError = CobrancaKit::errorBox(this);
    layout->addWidget(m_selecaoError);
    auto *continueRow = new QHBoxLayout;
    m_continueBusy = new Spinner(18, this);
    continueRow->addWidget(m_continueBusy);
    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("continuarCobranca"));
    m_continue->setProperty("variant", QStringLiteral("primary"));
    m_continue->setAutoDefault(false);
    // Continue only calls the flow; whether it can run is set through the enabled state refresh
    // derives from canContinue.
    connect(m_continue, &QPushButton::clicked, &m_flow, [this] { m_flow.continueWithMethod(); });
    continueRow->addWidget(m_continue, 1);
    layout->addLayout(continueRow);
}

// Builds one checkable method button named "metodo" plus the method's code and records it in
// m_methods. The hue is stored as a property so refresh can draw the chosen button's coloured
// border without keeping a second table of colours.
QPushButton *CobrancaSelecaoPanel::methodButton(FormaPagamento method, const QString &label, const QString &icon,
                                                const QString &key, const QString &hue)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("metodo") + FormasPagamento::code(method));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(56);
    button->setIcon(SvgIcons::icon(icon, QColor(hue), 18));
    button->setProperty("hue", hue);
    auto *corner = new QGridLayout(button);
    corner->setContentsMargins(0, 2, 6, 0);
    corner->addWidget(CobrancaKit::keyHint(key, button), 0, 0, Qt::AlignTop | Qt::AlignRight);
    // Refreshing right after choosing puts the checks back in line with the flow, overriding the
    // toggle Qt applied to the clicked button.
    connect(button, &QPushButton::clicked, this, [this, method] {
        m_flow.chooseMethod(method);
        refresh();
    });
    m_methods.append({method, button});
    return button;
}

void CobrancaSelecaoPanel::focusAmount()
{
    m_amount->setFocus();
}

void CobrancaSelecaoPanel::refresh()
{
    const bool loading = m_flow.isLoading();
    // While the field has focus it is left alone, so half-typed text such as "12,5" is not
    // replaced by the flow's formatted amount.
    if (!m_amount->hasFocus())
        m_amount->setText(m_flow.amount().isZero() ? QString() : m_flow.amount().toInputText());
    m_pendingLine->setText(m_flow.pendingLine());
    m_pendingLine->setVisible(!m_flow.pendingLine().isEmpty());
    m_saldoLoading->setVisible(loading);
    const Money credit = m_flow.availableCredit();
    // The credit button appears only after loading and when credit is strictly above zero; zero
    // credit hides it.
    m_saldo->setVisible(!loading && credit > Money());
    m_saldo->setText(tr("Usar Saldo da Carteira\nDisponível: %1").arg(credit.toString()));
    m_saldo->setChecked(m_flow.method() == FormaPagamento::Saldo);
    for (const auto &[method, button] : std::as_const(m_methods)) {
        const bool chosen = m_flow.method() == method;
        button->setChecked(chosen);
        // Method buttons are disabled while the flow is loading or busy.
        button->setEnabled(!loading && !m_flow.isBusy());
        button->setStyleSheet(chosen ? QStringLiteral("border: 2px solid %1; color: %1; font-weight: 700;")
                                           .arg(button->property("hue").toString())
                                     : QString());
    }
    m_selecaoError->setText(m_flow.error());
    m_selecaoError->setVisible(!m_flow.error().isEmpty());
    m_continueBusy->setVisible(m_flow.isBusy());
    // While busy the button reads "Processando..."; otherwise it shows the flow's label with "
    // (Enter)" added.
    m_continue->setText(m_flow.isBusy() ? tr("Processando...") : m_flow.continueLabel() + tr(" (Enter)"));
    m_continue->setEnabled(m_flow.canContinue());
}
