/*
 * Builds the credit top-up dialog as a view over a SaldoForm. The form holds the amount, method,
 * card fields, error, and the running or unconfirmed state. Every edit goes to the form, the form
 * emits changed, and refresh redraws all widgets from the form. confirm awaits the form's
 * submission and then accepts the dialog, hands a background outcome to the page, or, if the
 * dialog was deleted meanwhile, reports through the stored reporter. Closing while a request runs
 * only hides the dialog, so the result is still told.
 */
#include "pages/clientes/SaldoDialog.h"

#include "components/CustomSelect.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The form is a child of the dialog and is destroyed with it. With WA_DeleteOnClose that happens
// on close, which is why the form's destructor drops any outstanding outbox watch.
SaldoDialog::SaldoDialog(PagamentoService &pagamentos, Theme &theme, int codCliente, const QString &nome,
                         QWidget *parent)
    : QDialog(parent)
    , m_theme(theme)
    , m_form(new SaldoForm(pagamentos, codCliente, this))
{
    setObjectName(QStringLiteral("saldoDialog"));
    // The dialog is deleted on close, so no one may keep a raw pointer to it. confirm guards
    // itself with a QPointer for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(tr("Adicionar Saldo"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Adicionar Saldo"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *who = new QLabel(nome, this);
    who->setObjectName(QStringLiteral("muted"));
    titles->addWidget(who);
    head->addLayout(titles, 1);
    m_close = new QPushButton(QStringLiteral("✕"), this);
    m_close->setObjectName(QStringLiteral("fecharSaldo"));
    // The close button must not become an auto-default, or Enter could close the dialog instead of
    // confirming.
    m_close->setAutoDefault(false);
    m_close->setToolTip(tr("Fechar"));
    // This connects to the overridden reject, so closing while a request runs only hides the
    // dialog.
    connect(m_close, &QPushButton::clicked, this, &SaldoDialog::reject);
    head->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(head);

    layout->addWidget(new QLabel(tr("Valor a adicionar"), this));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("valor"));
    m_amount->setPlaceholderText(QStringLiteral("0,00"));
    // textEdited fires only for user typing, not for setText, so programmatic changes never echo
    // back into the form.
    connect(m_amount, &QLineEdit::textEdited, m_form, &SaldoForm::setAmountText);
    amountRow->addWidget(m_amount, 1);
    layout->addLayout(amountRow);

    layout->addWidget(new QLabel(tr("Formato de Recebimento"), this));
    auto *methods = new QHBoxLayout;
    // Each choice gives the method, its label, the function key drawn in the button's corner, and
    // an object name. The keys match keyPressEvent.
    const QList<std::tuple<SaldoForm::Method, QString, QString, QString>> choices{
        {SaldoForm::Method::Dinheiro, tr("Dinheiro"), QStringLiteral("F8"), QStringLiteral("metodoDinheiro")},
        {SaldoForm::Method::Pix, tr("PIX"), QStringLiteral("F9"), QStringLiteral("metodoPix")},
        {SaldoForm::Method::Cartao, tr("Cartão"), QStringLiteral("F10"), QStringLiteral("metodoCartao")}};
    for (const auto &[method, label, key, name] : choices) {
        auto *button = new QPushButton(label, this);
        button->setObjectName(name);
        button->setCheckable(true);
        // Enter confirms the amount; it never picks a method.
        button->setAutoDefault(false);
        button->setMinimumSize(120, 44);
        // A grid layout inside the button pins the key cap to the top-right corner. The cap
        // ignores mouse events, so clicks still reach the button.
        auto *corner = new QGridLayout(button);
        corner->setContentsMargins(0, 2, 6, 0);
        auto *cap = new QLabel(key, button);
        cap->setObjectName(QStringLiteral("keyCap"));
        cap->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600;"));
        cap->setAttribute(Qt::WA_TransparentForMouseEvents);
        corner->addWidget(cap, 0, 0, Qt::AlignTop | Qt::AlignRight);
        // The init-capture copies this button's method out of the structured binding, so each
        // lambda sets its own method.
        connect(button, &QPushButton::clicked, this, [this, method = method] { m_form->setMethod(method); });
        methods->addWidget(button);
        // Kept so that refresh can check, style and enable each button by its method.
        m_methods.append({method, button});
    }
    layout->addLayout(methods);

    m_card = new QWidget(this);
    auto *card = new QFormLayout(m_card);
    m_cardType = new CustomSelect(theme, m_card);
    m_cardType->setObjectName(QStringLiteral("tipoCartao"));
    // SaldoForm::request compares against "credito". Any other card type, including none chosen,
    // is sent as debit.
    m_cardType->setOptions(
        {{QStringLiteral("debito"), tr("Débito")}, {QStringLiteral("credito"), tr("Crédito")}});
    m_cardType->setPlaceholder(tr("Selecione o tipo"));
    connect(m_cardType, &CustomSelect::valueChosen, m_form, &SaldoForm::setCardType);
    card->addRow(tr("Tipo de Cartão"), m_cardType);
    m_brand = new CustomSelect(theme, m_card);
    m_brand->setObjectName(QStringLiteral("bandeira"));
    // The empty value stands for no brand; request then leaves bandeira unset.
    m_brand->setOptions({{QString(), tr("Não informar")},
                         {QStringLiteral("VISA"), tr("Visa")},
                         {QStringLiteral("MASTERCARD"), tr("Mastercard")},
                         {QStringLiteral("ELO"), tr("Elo")},
                         {QStringLiteral("AMEX"), tr("American Express")},
                         {QStringLiteral("HIPERCARD"), tr("Hipercard")}});
    m_brand->setPlaceholder(tr("Selecione a bandeira"));
    connect(m_brand, &CustomSelect::valueChosen, m_form, &SaldoForm::setBrand);
    card->addRow(tr("Bandeira (Opcional)"), m_brand);
    layout->addWidget(m_card);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("saldoError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                          "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_error);
    m_waiting = new QLabel(this);
    m_waiting->setObjectName(QStringLiteral("saldoAguardando"));
    m_waiting->setWordWrap(true);
    m_waiting->setStyleSheet(QStringLiteral("background: #fffbeb; color: #92400e; border: 1px solid #f59e0b;"
                                            "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_waiting);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmSaldo"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    // Default button: Enter in the amount field confirms.
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &SaldoDialog::confirm);
    auto *confirmRow = new QHBoxLayout;
    m_busy = new Spinner(18, this);
    confirmRow->addWidget(m_busy);
    confirmRow->addWidget(m_confirm, 1);
    layout->addLayout(confirmRow);

    connect(m_form, &SaldoForm::changed, this, &SaldoDialog::refresh);
    // An unconfirmed top-up that the outbox later settles closes the dialog as added. A later
    // refusal returns here with false and only shows its error through refresh.
    connect(m_form, &SaldoForm::settledLater, this, [this](bool added) {
        if (!added)
            return;
        Q_EMIT this->added();
        accept();
    });
    // The first refresh sets the card fields, the error and waiting notes, and the confirm text
    // before the dialog is first shown.
    refresh();
    m_amount->setFocus();
}

void SaldoDialog::refresh()
{
    // A top-up waiting for the server's word stays as it was confirmed.
    const bool running = m_form->isRunning() || m_form->isUnconfirmed();
    // running covers both a request in flight and an unconfirmed one, so the method buttons lock
    // in either case.
    for (const auto &[method, button] : std::as_const(m_methods)) {
        const bool chosen = method == m_form->method();
        button->setChecked(chosen);
        // Pix and card use fixed hues, and cash uses the theme's primary colour. Only the chosen
        // button gets a border.
        const QString hue = method == SaldoForm::Method::Pix ? QStringLiteral("#0d9488")
                            : method == SaldoForm::Method::Cartao
                                ? QStringLiteral("#2563eb")
                                : m_theme.color(QStringLiteral("primary")).name();
        button->setStyleSheet(
            chosen ? QStringLiteral("border: 2px solid %1; color: %1; font-weight: 700;").arg(hue)
                   : QString());
        button->setEnabled(!running);
    }
    // The card fields appear only for Cartao. Their values stay in the form while hidden.
    m_card->setVisible(m_form->method() == SaldoForm::Method::Cartao);
    m_cardType->setValue(m_form->cardType());
    m_brand->setValue(m_form->brand());
    m_error->setText(m_form->error());
    m_error->setVisible(!m_form->error().isEmpty());
    m_waiting->setText(m_form->waitingNote());
    m_waiting->setVisible(m_form->isUnconfirmed());
    // While unconfirmed the amount is read-only, because a resend must repeat the same request.
    m_amount->setReadOnly(m_form->isUnconfirmed());
    m_busy->setVisible(m_form->isRunning());
    // Close is disabled only while running. An unconfirmed top-up can still be closed; the form's
    // destructor then drops its watch.
    m_close->setEnabled(!m_form->isRunning());
    m_confirm->setEnabled(m_form->canConfirm());
    // The text is chosen in this order: processing while running, resend while unconfirmed,
    // otherwise the confirm label with the form's amount.
    m_confirm->setText(m_form->isRunning()       ? tr("Processando...")
                       : m_form->isUnconfirmed() ? tr("Enviar novamente")
                                                 : tr("Confirmar Adição de %1").arg(m_form->amount().toString()));
}

QCoro::Task<> SaldoDialog::confirm()
{
    // The dialog can be deleted during the await, for example when its screen closes. The reporter
    // is therefore copied into the coroutine frame first, and self is checked afterwards before
    // any member is touched.
    QPointer<SaldoDialog> self(this);
    const std::optional<OutcomeReporter> reporter = m_reporter;
    const SaldoForm::Outcome outcome = co_await m_form->confirm();
    const bool done = outcome == SaldoForm::Outcome::Added;
    if (!self) {
        // Closed with its screen while the credit was on its way.
        if (reporter && outcome == SaldoForm::Outcome::Waiting)
            reporter->error(tr("Crédito aguardando confirmação do servidor."));
        else if (reporter)
            done ? reporter->success(tr("Saldo adicionado com sucesso!")) : reporter->error(tr("Erro ao adicionar saldo"));
        co_return;
    }
    // Success emits added and accepts. A failure while the dialog is still shown keeps it open,
    // and refresh displays the form's error.
    if (done) {
        Q_EMIT added();
        accept();
    } else if (m_putAway) {
        Q_EMIT failedInBackground(outcome == SaldoForm::Outcome::Waiting
                                      ? tr("Crédito aguardando confirmação do servidor.")
                                      : m_form->error());
        QDialog::reject();
    }
}

void SaldoDialog::keyPressEvent(QKeyEvent *event)
{
    // Function keys pick a method only while no request runs. setMethod also ignores them while a
    // top-up is unconfirmed.
    if (!m_form->isRunning()) {
        switch (event->key()) {
        case Qt::Key_F8:
            m_form->setMethod(SaldoForm::Method::Dinheiro);
            return;
        case Qt::Key_F9:
            m_form->setMethod(SaldoForm::Method::Pix);
            return;
        case Qt::Key_F10:
            m_form->setMethod(SaldoForm::Method::Cartao);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void SaldoDialog::reject()
{
    // With nothing running, the dialog closes as usual.
    if (!m_form->isRunning()) {
        QDialog::reject();
        return;
    }
    // A top-up on its way is not dropped: the dialog steps aside, and the
    // page reports the outcome when it arrives.
    m_putAway = true;
    hide();
}
