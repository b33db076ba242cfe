/*
 * Shows the charge for one order as a modal with four stacked screens: method choice, PIX QR code,
 * manual confirmation and result. A CobrancaFlow owns all the state. Widgets forward input to the
 * flow, and on changed, refresh switches the stack to the flow's screen and redraws it. Closing
 * goes through the flow: reject asks it to close. Its closeRequested then either rejects at once
 * or, while a request is busy, hides the dialog until a later changed finds the flow idle.
 */
#include "pages/shared/CobrancaModal.h"

#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "components/StatusTag.h"
#include "services/StatusPagamento.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Screen = CobrancaFlow::Screen;

// The large, bold, centred amount shown on both the QR screen and the manual screen.
QLabel *largeAmount(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700;"));
    return label;
}

// A key cap drawn in a button's corner. It ignores the mouse, so a click on it still reaches the
// button underneath.
QLabel *keyHint(const QString &key, QWidget *parent)
{
    auto *hint = new QLabel(key, parent);
    hint->setObjectName(QStringLiteral("keyCap"));
    hint->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600;"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    return hint;
}

// Maps the colour names from StatusPagamento::hue to tag variants. Any other name, such as
// "purple", falls back to Neutral.
StatusTagSpec::Variant variantOf(const QString &hue)
{
    if (hue == QLatin1String("green"))
        return StatusTagSpec::Variant::Success;
    if (hue == QLatin1String("red"))
        return StatusTagSpec::Variant::Danger;
    if (hue == QLatin1String("yellow"))
        return StatusTagSpec::Variant::Warning;
    if (hue == QLatin1String("blue"))
        return StatusTagSpec::Variant::Info;
    if (hue == QLatin1String("orange"))
        return StatusTagSpec::Variant::Orange;
    return StatusTagSpec::Variant::Neutral;
}

} // namespace

// Uses the application's active modal widget when one exists, and otherwise the given widget.
QWidget *CobrancaModal::hostFor(QWidget *widget)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : widget;
}

CobrancaModal::CobrancaModal(CobrancaFlow::Services services, Theme &theme, Options options, QWidget *parent)
    : QDialog(parent)
    , m_theme(theme)
    , m_flow(new CobrancaFlow(services, options.order, options.clock, this))
    , m_onPrintRecibo(std::move(options.onPrintRecibo))
{
    setObjectName(QStringLiteral("cobrancaModal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(tr("Realizar Cobrança"));
    setFixedWidth(460);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("cobrancaBack"));
    m_back->setToolTip(tr("Voltar"));
    m_back->setIcon(SvgIcons::icon(QStringLiteral("arrow-left"), theme.color(QStringLiteral("foreground"))));
    // Back goes straight to the flow. refresh shows the button only on the QR and manual screens.
    connect(m_back, &QToolButton::clicked, m_flow, &CobrancaFlow::back);
    header->addWidget(m_back, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Realizar Cobrança"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *subtitle =
        new QLabel(tr("ROL #%1 · %2").arg(options.order.pedidoRol).arg(options.order.nomeCliente), this);
    subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("cobrancaClose"));
    m_close->setToolTip(tr("Fechar"));
    m_close->setIcon(SvgIcons::icon(QStringLiteral("x"), theme.color(QStringLiteral("foreground"))));
    // The close button calls the overridden reject, which asks the flow instead of closing at
    // once.
    connect(m_close, &QToolButton::clicked, this, &CobrancaModal::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_pages = new QStackedWidget(this);
    m_selecao = buildSelecao();
    m_qrcode = buildQrCode();
    m_manual = buildManual();
    m_resultado = buildResultado();
    // The page order is not relied on, because refresh always selects a page with
    // setCurrentWidget.
    for (QWidget *page : {m_selecao, m_qrcode, m_manual, m_resultado})
        m_pages->addWidget(page);
    layout->addWidget(m_pages);

    connect(m_flow, &CobrancaFlow::changed, this, &CobrancaModal::refresh);
    connect(m_flow, &CobrancaFlow::approved, this, &CobrancaModal::pagamentoAprovado);
    connect(m_flow, &CobrancaFlow::closeRequested, this, [this] {
        // A request still under way finishes with the dialog out of sight;
        // an approval it brings is still reported.
        if (m_flow->isBusy()) {
            // m_putAway records that the flow already asked to close. reject and the changed
            // handler below both check it.
            m_putAway = true;
            hide();
        } else {
            QDialog::reject();
        }
    });
    // Connected after refresh, so it runs after the redraw. The first changed that finds the flow
    // idle closes the hidden dialog for real.
    connect(m_flow, &CobrancaFlow::changed, this, [this] {
        if (m_putAway && !m_flow->isBusy())
            QDialog::reject();
    });
    // open is called after every connection, so anything it emits reaches refresh. The explicit
    // refresh that follows covers an open that emits nothing.
    m_flow->open();
    refresh();
    m_amount->setFocus();
}

QPushButton *CobrancaModal::methodButton(FormaPagamento method, const QString &label, const QString &icon,
                                         const QString &key, const QString &hue)
{
    auto *button = new QPushButton(label, m_selecao);
    // The object name is "metodo" followed by the method's code, the same pattern the saldo button
    // uses.
    button->setObjectName(QStringLiteral("metodo") + FormasPagamento::code(method));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(56);
    button->setIcon(SvgIcons::icon(icon, QColor(hue), 18));
    // The hue is stored as a property, so refreshSelecao can paint the chosen button's border and
    // text in it.
    button->setProperty("hue", hue);
    auto *corner = new QGridLayout(button);
    corner->setContentsMargins(0, 2, 6, 0);
    corner->addWidget(keyHint(key, button), 0, 0, Qt::AlignTop | Qt::AlignRight);
    // A checkable button flips its own checked state when clicked. refresh runs right after and
    // resets every button from the flow's chosen method, so a refused choice shows unchecked
    // again.
    connect(button, &QPushButton::clicked, this, [this, method] {
        m_flow->chooseMethod(method);
        refresh();
    });
    // m_methods holds only the four grid buttons. The saldo button is handled separately in
    // refreshSelecao.
    m_methods.append({method, button});
    return button;
}

QLabel *CobrancaModal::errorBox(QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QStringLiteral("cobrancaError"));
    box->setWordWrap(true);
    box->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                      "border-radius: 8px; padding: 8px;"));
    // Hidden until the flow reports an error. The selection and manual screens each get their own
    // box.
    box->hide();
    return box;
}

QWidget *CobrancaModal::buildSelecao()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Valor a cobrar"), page));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("R$"), page));
    m_amount = new QLineEdit(page);
    m_amount->setObjectName(QStringLiteral("valorCobrar"));
    m_amount->setPlaceholderText(QStringLiteral("0,00"));
    // Every keystroke reaches the flow as raw text; normalising happens when the field is left.
    connect(m_amount, &QLineEdit::textEdited, m_flow, &CobrancaFlow::setAmountText);
    // On leaving the field, the flow settles the amount and the field is rewritten from it. A zero
    // amount shows as empty, so the 0,00 placeholder returns.
    connect(m_amount, &QLineEdit::editingFinished, m_flow, [this] {
        m_flow->amountFieldLeft();
        const Money amount = m_flow->amount();
        m_amount->setText(amount.isZero() ? QString() : amount.toInputText());
    });
    amountRow->addWidget(m_amount, 1);
    layout->addLayout(amountRow);
    m_pendingLine = new QLabel(page);
    m_pendingLine->setObjectName(QStringLiteral("muted"));
    layout->addWidget(m_pendingLine);

    layout->addWidget(new QLabel(tr("Formato de Recebimento"), page));
    // A small spinner row shown in place of the saldo button while the flow is loading.
    m_saldoLoading = new QWidget(page);
    auto *loading = new QHBoxLayout(m_saldoLoading);
    loading->addWidget(new Spinner(16, m_saldoLoading));
    loading->addStretch();
    layout->addWidget(m_saldoLoading);
    // The saldo button stays outside the grid because its visibility and text depend on the
    // available credit.
    m_saldo = new QPushButton(page);
    m_saldo->setObjectName(QStringLiteral("metodoSALDO"));
    m_saldo->setCheckable(true);
    m_saldo->setAutoDefault(false);
    m_saldo->setMinimumHeight(52);
    m_saldo->setIcon(SvgIcons::icon(QStringLiteral("wallet"), QColor(QStringLiteral("#2563eb")), 18));
    auto *saldoCorner = new QGridLayout(m_saldo);
    saldoCorner->setContentsMargins(0, 2, 6, 0);
    saldoCorner->addWidget(keyHint(QStringLiteral("F7"), m_saldo), 0, 0, Qt::AlignTop | Qt::AlignRight);
    connect(m_saldo, &QPushButton::clicked, this, [this] {
        m_flow->chooseMethod(FormaPagamento::Saldo);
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
    m_selecaoError = errorBox(page);
    layout->addWidget(m_selecaoError);
    auto *continueRow = new QHBoxLayout;
    m_continueBusy = new Spinner(18, page);
    continueRow->addWidget(m_continueBusy);
    m_continue = new QPushButton(page);
    m_continue->setObjectName(QStringLiteral("continuarCobranca"));
    m_continue->setProperty("variant", QStringLiteral("primary"));
    m_continue->setAutoDefault(false);
    // Uses the flow as the connection's context, so the connection ends if the flow is destroyed.
    connect(m_continue, &QPushButton::clicked, m_flow, [this] { m_flow->continueWithMethod(); });
    continueRow->addWidget(m_continue, 1);
    layout->addLayout(continueRow);
    return page;
}

QWidget *CobrancaModal::buildQrCode()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tr("Escaneie o QR Code"), page);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(heading);
    auto *white = new QFrame(page);
    white->setStyleSheet(QStringLiteral("background: white; border-radius: 8px;"));
    auto *whiteLayout = new QVBoxLayout(white);
    // A 192×192 picture slot on a white card; refresh sets its source from the charge's QR code.
    m_qrImage = new PhotoWithPlaceholder(m_theme, QSize(192, 192), white);
    m_qrImage->setObjectName(QStringLiteral("qrCodePix"));
    m_qrImage->setAccessibleDescription(tr("QR Code PIX"));
    whiteLayout->addWidget(m_qrImage, 0, Qt::AlignCenter);
    layout->addWidget(white, 0, Qt::AlignCenter);
    m_qrAmount = largeAmount(page, QStringLiteral("qrAmount"));
    layout->addWidget(m_qrAmount);
    m_copy = new QPushButton(tr("Copiar código PIX"), page);
    m_copy->setObjectName(QStringLiteral("copiarPix"));
    m_copy->setAutoDefault(false);
    m_copy->setIcon(SvgIcons::icon(QStringLiteral("copy"), m_theme.color(QStringLiteral("foreground"))));
    connect(m_copy, &QPushButton::clicked, this, &CobrancaModal::copyPixCode);
    layout->addWidget(m_copy);
    auto *waiting = new QHBoxLayout;
    auto *clock = new QLabel(page);
    clock->setPixmap(
        SvgIcons::pixmap(QStringLiteral("clock"), m_theme.color(QStringLiteral("muted-foreground")), 16));
    waiting->addStretch();
    waiting->addWidget(clock);
    waiting->addWidget(new QLabel(tr("Aguardando confirmação do pagamento..."), page));
    waiting->addStretch();
    layout->addLayout(waiting);
    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    layout->addWidget(new QLabel(tr("Já recebeu o PIX? Confirme manualmente:"), page));
    auto *manual = new QPushButton(tr("Confirmar Recebimento Manual"), page);
    manual->setObjectName(QStringLiteral("confirmarManualPix"));
    manual->setAutoDefault(false);
    // Manual confirmation from the QR screen is handed to the flow, which moves to the
    // confirmation screen.
    connect(manual, &QPushButton::clicked, m_flow, &CobrancaFlow::showManualConfirmation);
    layout->addWidget(manual);
    return page;
}

QWidget *CobrancaModal::buildManual()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_manualIcon = new QLabel(page);
    m_manualIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_manualIcon);
    m_manualAmount = largeAmount(page, QStringLiteral("manualAmount"));
    layout->addWidget(m_manualAmount);
    m_change = new QLabel(page);
    m_change->setObjectName(QStringLiteral("troco"));
    m_change->setAlignment(Qt::AlignCenter);
    m_change->setStyleSheet(QStringLiteral("background: #fffbeb; color: #92400e; border: 1px solid #f59e0b;"
                                           "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_change);
    m_instruction = new QLabel(page);
    m_instruction->setObjectName(QStringLiteral("instrucao"));
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_instruction);

    m_cardBox = new QWidget(page);
    auto *card = new QVBoxLayout(m_cardBox);
    card->setContentsMargins(0, 0, 0, 0);
    card->addWidget(new QLabel(tr("Tipo"), m_cardBox));
    auto *toggles = new QHBoxLayout;
    m_debito = new QPushButton(tr("Débito"), m_cardBox);
    m_debito->setObjectName(QStringLiteral("tipoDebito"));
    m_credito = new QPushButton(tr("Crédito"), m_cardBox);
    m_credito->setObjectName(QStringLiteral("tipoCredito"));
    const QString primary = m_theme.color(QStringLiteral("primary")).name();
    // Both toggles are checkable, with a primary-coloured border when checked. refreshManual sets
    // which one is checked from the flow's card type.
    for (QPushButton *toggle : {m_debito, m_credito}) {
        toggle->setCheckable(true);
        toggle->setAutoDefault(false);
        toggle->setStyleSheet(
            QStringLiteral("QPushButton:checked { border: 2px solid %1; color: %1; font-weight: 700; }")
                .arg(primary));
        toggles->addWidget(toggle);
    }
    connect(m_debito, &QPushButton::clicked, m_flow,
            [this] { m_flow->setCardType(CobrancaFlow::CardType::Debito); });
    connect(m_credito, &QPushButton::clicked, m_flow,
            [this] { m_flow->setCardType(CobrancaFlow::CardType::Credito); });
    card->addLayout(toggles);
    m_installmentsRow = new QWidget(m_cardBox);
    auto *installments = new QVBoxLayout(m_installmentsRow);
    installments->setContentsMargins(0, 0, 0, 0);
    installments->addWidget(new QLabel(tr("Parcelas"), m_installmentsRow));
    m_installments = new CustomSelect(m_theme, m_installmentsRow);
    m_installments->setObjectName(QStringLiteral("parcelas"));
    m_installments->setPlaceholder(tr("Selecione..."));
    connect(m_installments, &CustomSelect::valueChosen, m_flow,
            [this](const QString &value) { m_flow->setInstallments(value.toInt()); });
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
    connect(m_brand, &CustomSelect::valueChosen, m_flow, [this](const QString &value) {
        // An empty value clears the brand, which is optional.
        m_flow->setBrand(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
    });
    card->addWidget(m_brand);
    layout->addWidget(m_cardBox);

    layout->addWidget(new QLabel(tr("Observação (opcional)"), page));
    m_note = new QLineEdit(page);
    m_note->setObjectName(QStringLiteral("observacao"));
    m_note->setPlaceholderText(tr("Ex: Troco para R$ 100"));
    connect(m_note, &QLineEdit::textEdited, m_flow, &CobrancaFlow::setNote);
    layout->addWidget(m_note);
    m_manualError = errorBox(page);
    layout->addWidget(m_manualError);
    auto *confirmRow = new QHBoxLayout;
    m_confirmBusy = new Spinner(18, page);
    confirmRow->addWidget(m_confirmBusy);
    m_confirm = new QPushButton(page);
    m_confirm->setObjectName(QStringLiteral("confirmarPagamento"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    m_confirm->setAutoDefault(false);
    m_confirm->setIcon(
        SvgIcons::icon(QStringLiteral("check"), m_theme.color(QStringLiteral("primary-foreground"))));
    connect(m_confirm, &QPushButton::clicked, m_flow, [this] { m_flow->confirmManual(); });
    confirmRow->addWidget(m_confirm, 1);
    layout->addLayout(confirmRow);
    return page;
}

QWidget *CobrancaModal::buildResultado()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resultIcon = new QLabel(page);
    m_resultIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_resultIcon);
    m_resultHeading = new QLabel(page);
    m_resultHeading->setObjectName(QStringLiteral("resultadoTitulo"));
    m_resultHeading->setAlignment(Qt::AlignCenter);
    m_resultHeading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    layout->addWidget(m_resultHeading);
    m_resultBadge = new StatusTag({}, m_theme, page);
    layout->addWidget(m_resultBadge, 0, Qt::AlignCenter);
    m_resultTable = new QLabel(page);
    m_resultTable->setObjectName(QStringLiteral("resultadoTabela"));
    m_resultTable->setTextFormat(Qt::RichText);
    layout->addWidget(m_resultTable, 0, Qt::AlignCenter);
    m_print = new QPushButton(tr("Imprimir Recibo"), page);
    m_print->setObjectName(QStringLiteral("imprimirRecibo"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    m_print->setAutoDefault(false);
    m_print->setIcon(
        SvgIcons::icon(QStringLiteral("printer"), m_theme.color(QStringLiteral("primary-foreground"))));
    // Prints only when a receipt callback was given. refreshResultado also hides the button when
    // there is none.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_onPrintRecibo)
            m_onPrintRecibo();
    });
    layout->addWidget(m_print);
    m_finish = new QPushButton(page);
    m_finish->setObjectName(QStringLiteral("concluirCobranca"));
    m_finish->setAutoDefault(false);
    // Finishing rejects the dialog, which goes through the flow like every other close.
    connect(m_finish, &QPushButton::clicked, this, &CobrancaModal::reject);
    layout->addWidget(m_finish);
    return page;
}

void CobrancaModal::refresh()
{
    const Screen screen = m_flow->screen();
    // Back is shown only on the QR and manual screens, close only on the selection and result
    // screens, so the two never show together.
    m_back->setVisible(screen == Screen::ConfirmarManual || screen == Screen::QrCode);
    m_close->setVisible(screen == Screen::Selecao || screen == Screen::Resultado);
    // Any screen not named in the first three tests falls to the result page.
    QWidget *current = screen == Screen::Selecao           ? m_selecao
                       : screen == Screen::QrCode          ? m_qrcode
                       : screen == Screen::ConfirmarManual ? m_manual
                                                           : m_resultado;
    // The dialog takes the height of the screen in view, not of the tallest.
    for (QWidget *page : {m_selecao, m_qrcode, m_manual, m_resultado})
        page->setSizePolicy(QSizePolicy::Preferred,
                            page == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    switch (screen) {
    case Screen::Selecao:
        m_pages->setCurrentWidget(m_selecao);
        refreshSelecao();
        break;
    case Screen::QrCode:
        m_pages->setCurrentWidget(m_qrcode);
        // With no charge yet, the image and copy button keep their last state; the amount below
        // still updates.
        if (m_flow->charge()) {
            const QString source = m_flow->charge()->qrCode.value_or(QString());
            // The source is remembered as a property, so the image reloads only when the QR
            // content changes, not on every refresh.
            if (m_qrImage->property("source").toString() != source) {
                m_qrImage->setProperty("source", source);
                m_qrImage->setSource(source);
            }
            // The copy button shows only when the charge carries the PIX text.
            m_copy->setVisible(!m_flow->charge()->qrCodeTexto.value_or(QString()).isEmpty());
        }
        m_qrAmount->setText(m_flow->amount().toString());
        break;
    case Screen::ConfirmarManual:
        m_pages->setCurrentWidget(m_manual);
        refreshManual();
        break;
    case Screen::Resultado:
        m_pages->setCurrentWidget(m_resultado);
        refreshResultado();
        break;
    }
    // Together with the Ignored policies set above, this resizes the fixed-width dialog to the
    // height of the page now in view.
    adjustSize();
}

void CobrancaModal::refreshSelecao()
{
    const bool loading = m_flow->isLoading();
    // While the user is typing, the field is left alone, so a refresh caused by textEdited never
    // rewrites it under the cursor.
    if (!m_amount->hasFocus())
        m_amount->setText(m_flow->amount().isZero() ? QString() : m_flow->amount().toInputText());
    m_pendingLine->setText(m_flow->pendingLine());
    m_pendingLine->setVisible(!m_flow->pendingLine().isEmpty());
    m_saldoLoading->setVisible(loading);
    const Money credit = m_flow->availableCredit();
    // Saldo is offered only after loading ends and only for credit above zero; a credit of 0,00
    // hides it.
    m_saldo->setVisible(!loading && credit > Money());
    m_saldo->setText(tr("Usar Saldo da Carteira\nDisponível: %1").arg(credit.toString()));
    m_saldo->setChecked(m_flow->method() == FormaPagamento::Saldo);
    for (const auto &[method, button] : std::as_const(m_methods)) {
        const bool chosen = m_flow->method() == method;
        button->setChecked(chosen);
        // The method buttons are disabled while the flow loads or while a request is running.
        button->setEnabled(!loading && !m_flow->isBusy());
        button->setStyleSheet(chosen ? QStringLiteral("border: 2px solid %1; color: %1; font-weight: 700;")
                                           .arg(button->property("hue").toString())
                                     : QString());
    }
    m_selecaoError->setText(m_flow->error());
    m_selecaoError->setVisible(!m_flow->error().isEmpty());
    m_continueBusy->setVisible(m_flow->isBusy());
    // While busy the button reads "Processando..."; otherwise it shows the flow's label followed
    // by the Enter hint.
    m_continue->setText(m_flow->isBusy() ? tr("Processando...") : m_flow->continueLabel() + tr(" (Enter)"));
    m_continue->setEnabled(m_flow->canContinue());
}

void CobrancaModal::refreshManual()
{
    const std::optional<FormaPagamento> method = m_flow->method();
    QString icon = QStringLiteral("credit-card");
    // The defaults are the card icon in the theme's primary colour. PIX switches to green, cash to
    // amber, and saldo to a blue banknote.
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
    m_manualAmount->setText(m_flow->shownAmount().toString());
    // The pair holds first the amount handed over and second the change. With no pair, the box is
    // hidden.
    const auto change = m_flow->cashChange();
    m_change->setVisible(change.has_value());
    if (change)
        m_change->setText(
            tr("Valor Entregue: %1\nTroco: %2").arg(change->first.toString(), change->second.toString()));
    m_instruction->setText(m_flow->instruction());
    const bool card = method && FormasPagamento::isCard(*method);
    m_cardBox->setVisible(card);
    // Debit is checked whenever the card type is not credit, so exactly one toggle is checked.
    const bool credit = m_flow->cardType() == CobrancaFlow::CardType::Credito;
    m_debito->setChecked(!credit);
    m_credito->setChecked(credit);
    // Installments show only for a card method paid on credit.
    m_installmentsRow->setVisible(card && credit);
    SelectOptions installments;
    const QStringList labels = m_flow->installmentLabels();
    // Options are numbered from 1; three labels give the values "1", "2" and "3".
    for (int k = 1; k <= labels.size(); ++k)
        installments.append({QString::number(k), labels.at(k - 1)});
    // Options are replaced only when the list differs, so a refresh does not reset the select each
    // time.
    if (installments != m_installments->options())
        m_installments->setOptions(installments);
    m_installments->setValue(QString::number(m_flow->installments()));
    // No brand shows as an empty value, which leaves the placeholder.
    m_brand->setValue(m_flow->brand().value_or(QString()));
    m_manualError->setText(m_flow->error());
    m_manualError->setVisible(!m_flow->error().isEmpty());
    m_confirmBusy->setVisible(m_flow->isBusy());
    m_confirm->setText(m_flow->isBusy() ? tr("Registrando...") : tr("Confirmar Pagamento (Enter)"));
    m_confirm->setEnabled(m_flow->canConfirm());
}

void CobrancaModal::refreshResultado()
{
    // Until the flow has a status, the page keeps whatever it last showed.
    if (!m_flow->status())
        return;
    const PagamentoStatus &status = *m_flow->status();
    const bool approved = StatusPagamento::isApproved(status.status);
    m_resultIcon->setPixmap(
        SvgIcons::pixmap(approved ? QStringLiteral("circle-check") : QStringLiteral("circle-x"),
                         QColor(approved ? QStringLiteral("#16a34a") : QStringLiteral("#dc2626")), 48));
    m_resultHeading->setText(approved ? tr("Pagamento Aprovado") : tr("Pagamento Não Realizado"));
    m_resultBadge->setSpec(
        {StatusPagamento::label(status.status), variantOf(StatusPagamento::hue(status.status)), {}, true});
    QString rows;
    if (approved) {
        // Each row escapes both its label and its value for the rich-text label. fixed wraps the
        // value in tt, so codes such as the NSU show in a fixed-width font.
        const auto row = [&rows](const QString &label, const QString &value, bool fixed = false) {
            rows += QStringLiteral("<tr><td>%1</td><td style='padding-left:12px'>%2</td></tr>")
                        .arg(label.toHtmlEscaped(),
                             fixed ? QStringLiteral("<tt>%1</tt>").arg(value.toHtmlEscaped())
                                   : value.toHtmlEscaped());
        };
        row(tr("Valor:"), status.valorPago.toString());
        row(tr("Forma:"), FormasPagamento::label(status.formaPagamento));
        if (status.bandeira)
            row(tr("Bandeira:"), *status.bandeira);
        if (status.nsuTransacao)
            row(tr("NSU:"), *status.nsuTransacao, true);
        if (status.codigoAutorizacao)
            row(tr("Autorização:"), *status.codigoAutorizacao, true);
    }
    // A result that is not approved has no rows, so the table is hidden.
    m_resultTable->setText(rows.isEmpty() ? QString() : QStringLiteral("<table>%1</table>").arg(rows));
    m_resultTable->setVisible(!rows.isEmpty());
    const bool printable = approved && m_onPrintRecibo;
    m_print->setVisible(printable);
    // Not approved reads "Fechar (Esc)". Approved without print reads "Concluir (Enter)", because
    // Enter then clicks this button. With print shown, Enter prints, so the label has no hint.
    m_finish->setText(!approved ? tr("Fechar (Esc)") : printable ? tr("Concluir") : tr("Concluir (Enter)"));
}

void CobrancaModal::copyPixCode()
{
    // Does nothing without a charge or without its PIX text.
    if (!m_flow->charge() || !m_flow->charge()->qrCodeTexto)
        return;
    QGuiApplication::clipboard()->setText(*m_flow->charge()->qrCodeTexto);
    m_copy->setText(tr("Copiado!"));
    m_copy->setIcon(SvgIcons::icon(QStringLiteral("check"), QColor(QStringLiteral("#16a34a"))));
    // After 2000 ms the button returns to its normal text and icon. The button is the timer's
    // context, so the reset is dropped if the button is gone.
    QTimer::singleShot(2000, m_copy, [this] {
        m_copy->setText(tr("Copiar código PIX"));
        m_copy->setIcon(SvgIcons::icon(QStringLiteral("copy"), m_theme.color(QStringLiteral("foreground"))));
    });
}

void CobrancaModal::keyPressEvent(QKeyEvent *event)
{
    const Screen screen = m_flow->screen();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (screen == Screen::Selecao) {
        // Each key maps to one payment method on the selection screen, matching the key caps drawn
        // on the buttons.
        static const QList<std::pair<int, FormaPagamento>> keys{{Qt::Key_F3, FormaPagamento::Credito},
                                                                {Qt::Key_F4, FormaPagamento::Debito},
                                                                {Qt::Key_F5, FormaPagamento::Pix},
                                                                {Qt::Key_F6, FormaPagamento::Dinheiro},
                                                                {Qt::Key_F7, FormaPagamento::Saldo}};
        for (const auto &[key, method] : keys) {
            if (event->key() == key) {
                // An accepted choice consumes the key. A refused one breaks out, and the key goes
                // on to the Enter check and QDialog.
                if (m_flow->chooseMethod(method))
                    return;
                break;
            }
        }
        // Enter continues only when the flow allows it. Otherwise it is swallowed below.
        if (enter && m_flow->canContinue()) {
            // What is typed counts as left before continuing.
            m_flow->amountFieldLeft();
            m_flow->continueWithMethod();
            return;
        }
    } else if (screen == Screen::ConfirmarManual && enter) {
        // Enter on a toggle or button is that button's; it never registers.
        if (!qobject_cast<QAbstractButton *>(focusWidget()) && m_flow->canConfirm())
            m_flow->confirmManual();
        return;
    } else if (screen == Screen::Resultado && enter) {
        // On the result screen, Enter prints when the print button is shown and otherwise
        // finishes.
        if (m_print->isVisible())
            m_print->click();
        else
            m_finish->click();
        return;
    }
    if (enter)
        return; // never a default button
    // Other keys, Escape included, go to QDialog. Its Escape calls the overridden reject, which
    // goes through the flow.
    QDialog::keyPressEvent(event);
}

void CobrancaModal::reject()
{
    // A reject that arrives after a put-away, with the dialog already hidden, closes at once
    // instead of asking the flow again.
    if (isHidden() && m_putAway) {
        QDialog::reject();
        return;
    }
    // Otherwise the flow is asked to close. The dialog itself only closes through the
    // closeRequested handler or the put-away paths.
    m_flow->close();
}
