/*
 * Shows one order, looked up by its rol, in a modal dialog with four tabs: Geral, Produtos,
 * Timeline and Detalhes. It can also change the order's status, payment situation and delivery
 * form. PedidoDetailsForm holds all data, edits, errors and saving state. The dialog forwards
 * every user edit to a form setter. On each form `changed` signal, `refresh` writes the form's
 * state back into the widgets. The content area switches between a spinner, a load error and the
 * tab pages. The Geral tab is filled once the order first loads, and each other tab is filled the
 * first time it is shown. The footer shows the pending changes, Save, the cancellation
 * confirmation, Recibo and Cobrar. Cobrar opens a CobrancaModal, and an approved payment makes the
 * form load the order again.
 */
#include "pages/shared/PedidoDetailsDialog.h"

#include "components/CustomSelect.h"
#include "components/StatusTag.h"
#include "pages/shared/CobrancaModal.h"
#include "pages/shared/ComprovanteServicoDialog.h"
#include "pages/shared/PedidoTexts.h"
#include "services/PedidoCodes.h"
#include "session/AuthStore.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"
#include "ui/TypingFocus.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using Variant = StatusTagSpec::Variant;

// Maps the order-situation code to a colour variant: "E" is Success, "S" is Info, "C" is Danger,
// and any other code, including empty, is Neutral. PedidoCodes builds the label from the code and
// the server's text.
StatusTagSpec statusSpec(const QString &code, const QString &serverText)
{
    const Variant variant = code == u"E"   ? Variant::Success
                            : code == u"S" ? Variant::Info
                            : code == u"C" ? Variant::Danger
                                           : Variant::Neutral;
    return {PedidoCodes::situacaoPedido(code, serverText), variant, {}, true};
}

// Same scheme for the payment situation: "P" is Warning, "C" is Success, "I" is Orange, and
// anything else is Neutral.
StatusTagSpec paymentSpec(const QString &code, const QString &serverText)
{
    const Variant variant = code == u"P"   ? Variant::Warning
                            : code == u"C" ? Variant::Success
                            : code == u"I" ? Variant::Orange
                                           : Variant::Neutral;
    return {PedidoCodes::situacaoPagamento(code, serverText), variant, {}, true};
}

// Delivery form: "R" is Info, "E" is Purple, and anything else is Neutral.
StatusTagSpec deliverySpec(const QString &code, const QString &serverText)
{
    // With no code and no server text, a plain dash is shown. This is the only spec in the file
    // whose last field is false.
    if (code.isEmpty() && serverText.isEmpty())
        return {QStringLiteral("—"), Variant::Neutral, {}, false};
    const Variant variant = code == u"R" ? Variant::Info : code == u"E" ? Variant::Purple : Variant::Neutral;
    return {PedidoCodes::formaEntrega(code, serverText), variant, {}, true};
}

// Every label made here wraps words by default. The few that must stay on one line, such as m_rol
// and m_pendingCount, turn wrapping off afterwards.
QLabel *label(const QString &text, const char *name = nullptr, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

// Error labels start hidden. `showError` is the only place that shows them.
QLabel *errorLabel()
{
    auto *l = label({}, "fieldError");
    l->hide();
    return l;
}

// Empty text hides the label, so `refresh` can call this on every pass and a cleared error makes
// its box disappear.
void showError(QLabel *l, const QString &text)
{
    l->setText(text);
    l->setVisible(!text.isEmpty());
}

// A titled card; its body layout is returned.
QVBoxLayout *card(const QString &title, QLayout *into, QWidget **frameOut = nullptr)
{
    // The frame is named "card" so that style sheets can target it by object name.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    // Timeline entries pass an empty title, so their card has no title row.
    if (!title.isEmpty())
        layout->addWidget(label(title, "cardTitle"));
    // The frame goes into the caller's layout. The layout returned is the frame's inner body, so
    // widgets added to it appear inside the card.
    into->addWidget(frame);
    // `frameOut` hands the frame back so the caller can later hide the whole card, as `refresh`
    // does for the delivery address card.
    if (frameOut)
        *frameOut = frame;
    return layout;
}

QLabel *chip(const QString &text, const char *color)
{
    auto *l = new QLabel(text);
    l->setObjectName(QStringLiteral("chip"));
    // The colour string is inserted directly into a style sheet, so it may be any CSS colour, such
    // as a hex value or an rgba value.
    l->setStyleSheet(QStringLiteral("background:%1; color:white;").arg(QLatin1String(color)));
    return l;
}

QPlainTextEdit *noteField(const QString &name)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(name);
    // With `tabChangesFocus`, Tab moves to the next field instead of typing a tab character into
    // the note.
    edit->setTabChangesFocus(true);
    // The height fits two text lines plus 16 px. For example, a 15 px line spacing gives 46 px.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 16);
    return edit;
}

// Empties a layout by taking items from index 0 until none are left. Widgets are freed with
// `deleteLater`, so a widget whose signal is still being handled survives until control returns to
// the event loop.
void clearLayout(QLayout *layout)
{
    // Nested layouts are emptied first. `delete item` then frees the nested layout itself, or a
    // spacer such as an `addStretch` entry.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// Builds a one-line address and skips empty parts together with their dash. For example, default
// flag "Y", logradouro "Rua A", bairro "Centro", cidade "Lins" and uf "SP" give "★ Rua A - Centro
// - Lins/SP". A missing bairro gives "★ Rua A - Lins/SP".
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

// Each row pairs a timeline change type with the name of the SvgIcons icon drawn beside it.
const char *const kTipos[][2] = {
    {"STATUS_PEDIDO", "package"},
    {"STATUS_PAGAMENTO", "credit-card"},
    {"STATUS_FORMA_ENTREGA", "truck"},
    {"VALOR_TOTAL", "dollar-sign"},
};

// Searches the rows in order. A type with no row falls back to the "clock" icon.
QString tipoIcon(const QString &tipo)
{
    for (const auto &row : kTipos) {
        if (tipo == QLatin1String(row[0]))
            return QLatin1String(row[1]);
    }
    return QStringLiteral("clock");
}

} // namespace

// `readOnly` hides the action cards, Recibo, Cobrar and Save, and it blocks both `openCobranca`
// and the F2 shortcut. The form receives only the three services it uses, together with the rol to
// load.
PedidoDetailsDialog::PedidoDetailsDialog(Services services, Theme &theme, int rol, bool readOnly,
                                         QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_theme(theme)
    , m_readOnly(readOnly)
    , m_form({services.pedidos, services.pagamentos, services.clientes}, rol)
{
    setObjectName(QStringLiteral("pedidoDetailsDialog"));
    // The Cobrar button and the F2 shortcut both only emit `cobrancaRequested`. This connection is
    // what actually opens the charging dialog.
    connect(this, &PedidoDetailsDialog::cobrancaRequested, this, &PedidoDetailsDialog::openCobranca);
    setModal(true);
    setWindowTitle(tr("Pedido #%1").arg(rol));
    // The size follows the parent's top-level window. For a 1280×800 window the dialog is
    // min(1152, 1240) = 1152 wide and int(760.0) = 760 tall. Without a parent it assumes 1280×800.
    const QSize room = parent ? parent->window()->size() : QSize(1280, 800);
    resize(qMin(1152, room.width() - 40), int(room.height() * 0.95));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->addWidget(buildHeader());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    for (const QString &tab : {tr("Geral"), tr("Produtos"), tr("Timeline"), tr("Detalhes")})
        m_tabs->addTab(tab);
    root->addWidget(m_tabs);

    // The insertion order sets the indices that `refresh` relies on: 0 is the loading row, 1 is
    // the load error and 2 is the tab pages.
    m_content = new QStackedWidget(this);
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new Spinner(20));
    loadingLayout->addWidget(label(tr("Carregando detalhes..."), "muted"));
    loadingLayout->addStretch();
    m_content->addWidget(loading);
    m_loadError = label({}, "loadError");
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setStyleSheet(QStringLiteral("color:#dc2626;"));
    m_content->addWidget(m_loadError);
    // This stack holds one page per tab, in tab order, so a tab index is also a page index.
    m_pages = new QStackedWidget;
    m_content->addWidget(m_pages);
    root->addWidget(m_content, 1);
    root->addWidget(buildFooter());

    // Wraps a page in a frameless, resizing scroll area and appends it to m_pages. The calls below
    // must follow the tab order for the indices to match.
    const auto scrolled = [this](QWidget *inner) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(inner);
        m_pages->addWidget(scroll);
    };
    scrolled(buildGeral());
    // Produtos, Timeline and Detalhes start as empty pages. Only their layouts are kept, and
    // `populateTab` fills them on first display.
    for (QVBoxLayout **layout : {&m_produtosLayout, &m_timelineLayout, &m_detalhesLayout}) {
        auto *page = new QWidget;
        *layout = new QVBoxLayout(page);
        (*layout)->setContentsMargins(0, 8, 0, 8);
        scrolled(page);
    }
    // After switching the page, `refresh` fills the tab if this is its first display. It also
    // updates the footer, whose pending chips and Save button appear only on Geral.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        refresh();
    });

    // Every form change redraws the whole dialog. `notify` and `statusUpdated` are passed on as
    // the dialog's own signals, and the form's `finished` closes the dialog with `accept`.
    connect(&m_form, &PedidoDetailsForm::changed, this, &PedidoDetailsDialog::refresh);
    connect(&m_form, &PedidoDetailsForm::notify, this, &PedidoDetailsDialog::notify);
    connect(&m_form, &PedidoDetailsForm::statusUpdated, this, &PedidoDetailsDialog::statusUpdated);
    connect(&m_form, &PedidoDetailsForm::finished, this, &QDialog::accept);
    // The first pass draws whatever state the form is in at construction, such as the spinner
    // while it loads.
    refresh();
}

PedidoDetailsDialog::~PedidoDetailsDialog() = default;

// Header row: package icon, the "Pedido" caption, the rol with its status pill, the "Atualizado
// em" line and an icon button that closes through `reject`.
QWidget *PedidoDetailsDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 4);
    auto *icon = new QLabel;
    icon->setPixmap(
        SvgIcons::pixmap(QStringLiteral("package"), m_theme.color(QStringLiteral("primary")), 28));
    layout->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(tr("Pedido"), "muted"));
    auto *line = new QHBoxLayout;
    m_rol = label({}, "cardValue");
    m_rol->setWordWrap(false);
    line->addWidget(m_rol);
    // The pill starts with an empty spec and is hidden until the order arrives. `refresh` sets its
    // spec.
    m_statusPill = new StatusTag({}, m_theme);
    line->addWidget(m_statusPill);
    line->addStretch();
    titles->addLayout(line);
    m_updated = label({}, "muted");
    titles->addWidget(m_updated);
    layout->addLayout(titles, 1);
    auto *close =
        new QPushButton(SvgIcons::icon(QStringLiteral("x"), m_theme.color(QStringLiteral("foreground"))), {});
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setToolTip(tr("Fechar"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Left side: chips for each kind of pending change plus a count. Right side: Recibo, Cobrar,
// either the cancellation confirmation or Save, and Fechar. Constructing the footer only builds
// these widgets; `refresh` decides which are visible.
QWidget *PedidoDetailsDialog::buildFooter()
{
    auto *footer = new QWidget;
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 8, 0, 0);
    m_pending = new QWidget;
    auto *pending = new QHBoxLayout(m_pending);
    pending->setContentsMargins(0, 0, 0, 0);
    m_chipStatus = chip(tr("Status"), "#2563eb");
    m_chipEntrega = chip(tr("Entrega"), "#7c3aed");
    m_chipPagamento = chip(tr("Pagamento"), "#16a34a");
    m_pendingCount = label({}, "pendingCount");
    m_pendingCount->setWordWrap(false);
    // The casts give the initializer list a single element type, `QWidget *`.
    for (QWidget *w : {static_cast<QWidget *>(m_chipStatus), static_cast<QWidget *>(m_chipEntrega),
                       static_cast<QWidget *>(m_chipPagamento), static_cast<QWidget *>(m_pendingCount)})
        pending->addWidget(w);
    layout->addWidget(m_pending);
    layout->addStretch();

    const QColor foreground = m_theme.color(QStringLiteral("foreground"));
    m_receipt = new QPushButton(SvgIcons::icon(QStringLiteral("receipt"), foreground), tr("Recibo"));
    m_receipt->setObjectName(QStringLiteral("receiptButton"));
    m_receipt->setToolTip(tr("Imprimir recibo"));
    connect(m_receipt, &QPushButton::clicked, this, &PedidoDetailsDialog::openReceipt);
    layout->addWidget(m_receipt);
    m_charge = new QPushButton(SvgIcons::icon(QStringLiteral("banknote"), foreground), tr("Cobrar"));
    m_charge->setObjectName(QStringLiteral("chargeButton"));
    m_charge->setToolTip(tr("Realizar cobrança"));
    // The button does nothing until an order is loaded, because the signal carries that order's
    // rol.
    connect(m_charge, &QPushButton::clicked, this, [this] {
        if (m_form.pedido())
            Q_EMIT cobrancaRequested(m_form.pedido()->rol);
    });
    layout->addWidget(m_charge);

    // This group replaces Save while the form waits for the user to confirm a cancellation.
    // "Cancelar" returns the form to editing, and the other button confirms.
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

    // The Save button carries its own layout so that the count chip sits at its right edge.
    // `refresh` pads the button text with spaces to leave room for the chip.
    m_save = new QPushButton(tr("Salvar Alterações"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 6, 0);
    saveLayout->addStretch();
    // A semi-transparent white chip, so the count reads on the primary-coloured button.
    m_saveCount = chip({}, "rgba(255,255,255,0.25)");
    m_saveCount->setObjectName(QStringLiteral("saveCount"));
    saveLayout->addWidget(m_saveCount);
    connect(m_save, &QPushButton::clicked, this, [this] { m_form.save(); });
    layout->addWidget(m_save);

    auto *close = new QPushButton(tr("Fechar"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
    return footer;
}

// The Geral page holds three summary cards (payment, delivery, total), then the client, dates and
// address cards, then the action cards.
QWidget *PedidoDetailsDialog::buildGeral()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 8);

    auto *summary = new QHBoxLayout;
    m_paymentSummary = new StatusTag({}, m_theme);
    card(tr("Pagamento"), summary)->addWidget(m_paymentSummary, 0, Qt::AlignLeft);
    m_deliverySummary = new StatusTag({}, m_theme);
    card(tr("Forma de entrega"), summary)->addWidget(m_deliverySummary, 0, Qt::AlignLeft);
    m_totalSummary = label({}, "cardValue");
    // This replaces the "cardValue" name just given by `label`, so the total is targeted only as
    // "valorTotal".
    m_totalSummary->setObjectName(QStringLiteral("valorTotal"));
    card(tr("Valor total"), summary)->addWidget(m_totalSummary);
    layout->addLayout(summary);

    layout->addWidget(label(tr("Informações do Pedido"), "cardTitle"));
    auto *info = new QHBoxLayout;
    m_clienteInfo = label({});
    card(tr("Cliente"), info)->addWidget(m_clienteInfo);
    m_datas = label({});
    card(tr("Datas Importantes"), info)->addWidget(m_datas);
    m_endereco = label({});
    // The card frame is kept so that `refresh` can hide it when the current delivery has no
    // address.
    card(tr("Endereço de Entrega"), info, &m_enderecoCard)->addWidget(m_endereco);
    layout->addLayout(info);

    // Kept as a member so that `refresh` can hide all actions in read-only mode.
    m_actions = buildActions();
    layout->addWidget(m_actions);
    layout->addStretch();
    return page;
}

// Three equal cards for status, payment situation and delivery form. In each card, user choices go
// straight to a form setter, and `refresh` writes back the form's values, errors and which fields
// are shown.
QWidget *PedidoDetailsDialog::buildActions()
{
    auto *actions = new QWidget;
    auto *outer = new QVBoxLayout(actions);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(label(tr("Ações"), "cardTitle"));
    auto *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);

    // Status.
    QVBoxLayout *status = card(tr("Status do Pedido"), row);
    m_statusCurrent = new StatusTag({}, m_theme);
    status->addWidget(m_statusCurrent, 0, Qt::AlignLeft);
    status->addWidget(label(tr("Novo status")));
    m_novoStatus = new CustomSelect(m_theme);
    m_novoStatus->setObjectName(QStringLiteral("novoStatus"));
    m_novoStatus->setPlaceholder(tr("Selecione..."));
    // The status options are not set here. `refresh` fills them from the form's allowed statuses
    // and replaces them only when that list changes.
    connect(m_novoStatus, &CustomSelect::valueChosen, &m_form, &PedidoDetailsForm::setNovoStatus);
    status->addWidget(m_novoStatus);
    m_noTransitions = label(tr("Não há alterações permitidas"), "dashedBox");
    status->addWidget(m_noTransitions);
    m_statusNoteLabel = label({});
    // Rich text lets `refresh` add a red asterisk when the chosen status is "C" and the note
    // becomes required.
    m_statusNoteLabel->setTextFormat(Qt::RichText);
    status->addWidget(m_statusNoteLabel);
    m_statusNote = noteField(QStringLiteral("statusNote"));
    // Every keystroke sends the full text to the form. `refresh` writes text back only when it
    // differs, so typing does not reset the cursor.
    connect(m_statusNote, &QPlainTextEdit::textChanged, this,
            [this] { m_form.setStatusNote(m_statusNote->toPlainText()); });
    status->addWidget(m_statusNote);
    m_statusNoteError = errorLabel();
    status->addWidget(m_statusNoteError);
    m_statusError = errorLabel();
    status->addWidget(m_statusError);
    // Shown only while the form awaits confirmation, next to the footer's confirm button.
    m_confirmBox = new QFrame;
    m_confirmBox->setObjectName(QStringLiteral("warningBox"));
    auto *confirmLayout = new QVBoxLayout(m_confirmBox);
    auto *confirmTitle = label(tr("Confirmar cancelamento"));
    confirmTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    confirmLayout->addWidget(confirmTitle);
    confirmLayout->addWidget(label(tr("Este pedido será marcado como cancelado e não poderá ser reaberto.")));
    status->addWidget(m_confirmBox);
    status->addStretch();

    // Payment situation.
    QVBoxLayout *payment = card(tr("Situação do Pagamento"), row);
    m_paymentCurrent = new StatusTag({}, m_theme);
    payment->addWidget(m_paymentCurrent, 0, Qt::AlignLeft);
    payment->addWidget(label(tr("Nova situação")));
    m_novaSituacao = new CustomSelect(m_theme);
    m_novaSituacao->setObjectName(QStringLiteral("novaSituacao"));
    m_novaSituacao->setPlaceholder(tr("Selecione..."));
    // The payment-situation list is fixed, so it is filled once here, unlike the order-status
    // list.
    SelectOptions situacoes;
    for (const QString &code : PedidoCodes::situacaoPagamentoCodes())
        situacoes.append({code, PedidoCodes::situacaoPagamento(code)});
    m_novaSituacao->setOptions(situacoes);
    connect(m_novaSituacao, &CustomSelect::valueChosen, &m_form,
            &PedidoDetailsForm::setNovaSituacaoPagamento);
    payment->addWidget(m_novaSituacao);
    // The amount area is shown only for the new situations "C" and "I".
    m_amountArea = new QWidget;
    auto *amount = new QVBoxLayout(m_amountArea);
    amount->setContentsMargins(0, 0, 0, 0);
    auto *amountLabel = label(tr("Valor pago") + QStringLiteral(" <span style=\"color:#dc2626;\">*</span>"));
    amountLabel->setTextFormat(Qt::RichText);
    amount->addWidget(amountLabel);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(label(QStringLiteral("R$"), "muted"));
    m_valorPago = new QLineEdit;
    m_valorPago->setObjectName(QStringLiteral("valorPago"));
    m_valorPago->setPlaceholderText(QStringLiteral("0,00"));
    // Accepts only digits, dots and commas, up to 16 characters. For example, "1.234,56" passes
    // while "12a" is refused. Turning the text into a number is left to the form.
    m_valorPago->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]{0,16}")), m_valorPago));
    // `textEdited` fires only on user input, so `refresh` calling `setText` does not send the
    // value back to the form.
    connect(m_valorPago, &QLineEdit::textEdited, &m_form, &PedidoDetailsForm::setValorPago);
    amountRow->addWidget(m_valorPago, 1);
    amount->addLayout(amountRow);
    m_totals = label({}, "muted");
    m_totals->setTextFormat(Qt::RichText);
    amount->addWidget(m_totals);
    payment->addWidget(m_amountArea);
    // The receipt reference is shown only for the new situation "C".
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

    // Delivery form.
    QVBoxLayout *delivery = card(tr("Forma de Entrega"), row);
    m_deliveryCurrent = new StatusTag({}, m_theme);
    delivery->addWidget(m_deliveryCurrent, 0, Qt::AlignLeft);
    delivery->addWidget(label(tr("Nova forma")));
    m_novaForma = new CustomSelect(m_theme);
    m_novaForma->setObjectName(QStringLiteral("novaForma"));
    m_novaForma->setPlaceholder(tr("Selecione..."));
    // Only two delivery forms are offered: "R" and "E".
    m_novaForma->setOptions({{QStringLiteral("R"), PedidoCodes::formaEntrega(QStringLiteral("R"))},
                             {QStringLiteral("E"), PedidoCodes::formaEntrega(QStringLiteral("E"))}});
    connect(m_novaForma, &CustomSelect::valueChosen, &m_form, &PedidoDetailsForm::setNovaForma);
    delivery->addWidget(m_novaForma);
    m_noAddressHint = label(tr("Cadastre um endereço no cliente para habilitar entregas."));
    m_noAddressHint->setStyleSheet(QStringLiteral("color:#d97706;"));
    delivery->addWidget(m_noAddressHint);
    m_addressArea = new QWidget;
    auto *address = new QVBoxLayout(m_addressArea);
    address->setContentsMargins(0, 0, 0, 0);
    address->addWidget(label(tr("Endereço de entrega")));
    m_enderecoSelect = new CustomSelect(m_theme);
    m_enderecoSelect->setObjectName(QStringLiteral("enderecoSelect"));
    // An empty value is the "Selecione..." placeholder and clears the address. Any other value is
    // a `codEndereco` and is parsed back to an int.
    connect(m_enderecoSelect, &CustomSelect::valueChosen, this, [this](const QString &value) {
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

    // Three cards of one width, whatever their fields ask for.
    for (int i = 0; i < row->count(); ++i)
        row->setStretch(i, 1);
    outer->addLayout(row);
    return actions;
}

// Fills the parts that are set once per load: the client lines, the dates and the address options.
// Setting `m_populated` at the end keeps `refresh` from calling it again.
void PedidoDetailsDialog::populate()
{
    const Pedido &pedido = *m_form.pedido();
    QStringList cliente{QStringLiteral("<b>%1</b>").arg(pedido.nomeCliente.toHtmlEscaped())};
    // Prefers the client the form loaded separately, then the one embedded in the order. With
    // neither, only the name is shown.
    const Cliente *full =
        m_form.cliente() ? &*m_form.cliente() : (pedido.cliente ? &*pedido.cliente : nullptr);
    if (full) {
        if (!full->email.isEmpty())
            cliente << full->email.toHtmlEscaped();
        // Shows the landline and falls back to the mobile number only when the landline is empty.
        const QString phone = full->telefone.isEmpty() ? full->celular : full->telefone;
        if (!phone.isEmpty())
            cliente << phone.toHtmlEscaped();
    }
    // The text contains `<b>`, so the label renders it as rich text. This is why every server
    // value above is HTML-escaped.
    m_clienteInfo->setText(cliente.join(QStringLiteral("<br/>")));
    m_datas->setText(QStringLiteral("%1 %2<br/>%3 %4<br/>%5 %6")
                         .arg(tr("Emissão:"), PedidoTexts::dateTime(pedido.dtaEmissao), tr("Prazo:"),
                              PedidoTexts::dateTime(pedido.dtaPrazo), tr("Conclusão:"),
                              PedidoTexts::dateTime(pedido.dtaConclusao)));

    // The empty-valued placeholder always comes first. If no active address is added, the list
    // becomes a single "Sem endereços" entry and the select is disabled.
    SelectOptions options{{QString(), tr("Selecione...")}};
    for (const Endereco &e : m_form.activeAddresses())
        options.append({QString::number(e.codEndereco), addressText(e)});
    if (options.size() == 1)
        options = {{QString(), tr("Sem endereços")}};
    m_enderecoSelect->setOptions(options);
    m_enderecoSelect->setEnabled(options.size() > 1);

    m_populated = true;
}

// Tab 0 is filled by `populate`. Every other index is filled on its first display and recorded in
// `m_builtTabs`, so it is not filled again.
void PedidoDetailsDialog::populateTab(int index)
{
    // Each tab is built when first shown, so the first paint waits only for "Geral".
    if (index <= 0 || m_builtTabs.contains(index))
        return;
    m_builtTabs.insert(index);
    if (index == 1)
        populateProdutos();
    else if (index == 2)
        populateTimeline();
    else
        populateDetalhes();
}

// Builds a grid with a header row 0 and one row per product. The final row holds the piece count
// under "Produto" and the item sum under "Preço". An order with no products gets a single muted
// line instead.
void PedidoDetailsDialog::populateProdutos()
{
    clearLayout(m_produtosLayout);
    const Pedido &pedido = *m_form.pedido();
    if (pedido.lstProdutos.isEmpty()) {
        m_produtosLayout->addWidget(label(tr("Nenhum produto vinculado a este pedido."), "muted"));
        m_produtosLayout->addStretch();
        return;
    }
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("produtosTable"));
    auto *grid = new QGridLayout(table);
    grid->setHorizontalSpacing(16);
    const QStringList headers{tr("#"),   tr("Produto"), tr("Marca"), tr("Serviço"),
                              tr("Cor"), tr("Preço"),   tr("Foto")};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(label(headers[c], "cardTitle"), 0, c);
    int row = 1;
    for (const PedidoProduto &line : pedido.lstProdutos) {
        // The name falls back from `nome` to `desProduto` to "Produto #<code>".
        const QString name = !line.nome.isEmpty()         ? line.nome
                             : !line.desProduto.isEmpty() ? line.desProduto
                                                          : tr("Produto #%1").arg(line.codProduto);
        auto *product = label(QStringLiteral("<b>%1</b><br/><span style=\"color:gray;\">#%2</span>")
                                  .arg(name.toHtmlEscaped())
                                  .arg(line.codProduto));
        product->setTextFormat(Qt::RichText);
        // Weighed lots are described by PedidoTexts. Other lines show their service-type label.
        const QString service = line.isPesagem()
                                    ? PedidoTexts::weightLot(line, false)
                                    : PedidoCodes::tipoServico(line.flgTipoServico, line.desFlgTipoServico);
        QString cor = line.cor.isEmpty() ? QStringLiteral("—") : line.cor;
        if (!line.descricaoCor.isEmpty())
            cor += QStringLiteral(" • ") + line.descricaoCor;
        grid->addWidget(label(QString::number(row)), row, 0);
        grid->addWidget(product, row, 1);
        grid->addWidget(label(line.marca.isEmpty() ? QStringLiteral("—") : line.marca), row, 2);
        grid->addWidget(label(service), row, 3);
        grid->addWidget(label(cor), row, 4);
        grid->addWidget(label(line.preco.toString()), row, 5);
        // Only http and https URLs get a button, which opens the photo through the desktop's URL
        // handler. Any other or empty value shows a dash.
        const QUrl photo(line.urlFoto);
        if (!line.urlFoto.isEmpty() && (photo.scheme() == u"http" || photo.scheme() == u"https")) {
            auto *open = new QPushButton(
                SvgIcons::icon(QStringLiteral("image"), m_theme.color(QStringLiteral("primary"))), {});
            open->setToolTip(tr("Ver foto da peça"));
            open->setFixedSize(40, 40);
            connect(open, &QPushButton::clicked, this, [photo] { QDesktopServices::openUrl(photo); });
            grid->addWidget(open, row, 6);
        } else {
            grid->addWidget(label(QStringLiteral("—")), row, 6);
        }
        ++row;
    }
    // `row` now points one past the last product, so the totals sit on their own final row.
    grid->addWidget(label(PedidoTexts::pieces(pedido.lstProdutos.size()), "cardTitle"), row, 1);
    grid->addWidget(label(pedido.somaItens().toString(), "cardTitle"), row, 5);
    m_produtosLayout->addWidget(table);
    m_produtosLayout->addStretch();
}

// Both maps are cleared together with the layout, because the buttons and history layouts they
// point to are about to be deleted.
void PedidoDetailsDialog::populateTimeline()
{
    clearLayout(m_timelineLayout);
    m_historyButtons.clear();
    m_historyAreas.clear();
    if (m_form.timeline().isEmpty()) {
        auto *icon = new QLabel;
        icon->setPixmap(
            SvgIcons::pixmap(QStringLiteral("clock"), m_theme.color(QStringLiteral("muted-foreground")), 32));
        icon->setAlignment(Qt::AlignCenter);
        m_timelineLayout->addWidget(icon);
        auto *none = label(tr("Nenhum evento registrado"), "cardValue");
        none->setAlignment(Qt::AlignCenter);
        m_timelineLayout->addWidget(none);
        auto *hint = label(tr("As alterações do pedido aparecerão aqui"), "muted");
        hint->setAlignment(Qt::AlignCenter);
        m_timelineLayout->addWidget(hint);
        m_timelineLayout->addStretch();
        return;
    }
    for (const PedidoTimelineItem &item : m_form.timeline()) {
        // Each change type gets an untitled card with an icon, a title, an optional current-value
        // chip and an optional history toggle.
        QVBoxLayout *body = card({}, m_timelineLayout);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(
            SvgIcons::pixmap(tipoIcon(item.tipoAlteracao), m_theme.color(QStringLiteral("primary")), 20));
        top->addWidget(icon);
        auto *title = label(PedidoCodes::tipoAlteracao(item.tipoAlteracao, item.descricaoTipo));
        title->setStyleSheet(QStringLiteral("font-weight:600;"));
        top->addWidget(title);
        if (!item.valorAtual.isEmpty()) {
            auto *value = chip(PedidoCodes::changeValue(item.tipoAlteracao, item.valorAtual), "#475569");
            top->addWidget(value);
        }
        top->addStretch();
        // The toggle exists only when the type has at least one recorded change. The history area
        // is still registered either way.
        if (item.totalAlteracoes > 0) {
            auto *toggle = new QPushButton;
            toggle->setObjectName(QStringLiteral("historyToggle"));
            toggle->setProperty("tipo", item.tipoAlteracao);
            // The type is copied so the lambda keeps its own value after `item` goes out of scope.
            const QString tipo = item.tipoAlteracao;
            connect(toggle, &QPushButton::clicked, this, [this, tipo] { m_form.toggleHistory(tipo); });
            top->addWidget(toggle);
            m_historyButtons.insert(tipo, toggle);
        }
        body->addLayout(top);
        QStringList facts{tr("Última: ") + PedidoTexts::dateTime(item.ultimaAlteracao)};
        // Singular for exactly one change; otherwise the count is formatted, for example "3
        // alterações".
        if (item.totalAlteracoes > 0)
            facts << (item.totalAlteracoes == 1 ? tr("1 alteração")
                                                : tr("%1 alterações").arg(item.totalAlteracoes));
        if (!item.usuariosEnvolvidos.isEmpty())
            facts << PedidoTexts::users(item.usuariosEnvolvidos);
        body->addWidget(label(facts.join(QStringLiteral("  ·  ")), "muted"));
        auto *history = new QVBoxLayout;
        body->addLayout(history);
        m_historyAreas.insert(item.tipoAlteracao, history);
        // Draws the area at once, based on the form's current history state for this type.
        refreshHistory(item.tipoAlteracao);
    }
    m_timelineLayout->addStretch();
}

// Reduces the form's state for this type to "loading", "shown" or empty, and stores it as a
// property on the area's layout. The area is rebuilt only when that state changes, so the frequent
// calls from `refresh` do not recreate rows that are already shown.
void PedidoDetailsDialog::refreshHistory(const QString &tipo)
{
    QVBoxLayout *area = m_historyAreas.value(tipo);
    if (!area)
        return;
    const bool shown = m_form.historyShown(tipo);
    // The toggle's text and icon are updated on every call, even when the area is unchanged.
    if (QPushButton *toggle = m_historyButtons.value(tipo)) {
        toggle->setText(shown ? tr("Ocultar") : tr("Ver histórico"));
        toggle->setIcon(SvgIcons::icon(shown ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                       m_theme.color(QStringLiteral("foreground"))));
    }
    // Loading takes priority. A history that is loading counts as "loading" even while it is
    // marked as shown.
    const QString state = m_form.historyLoading(tipo) ? QStringLiteral("loading")
                          : shown                     ? QStringLiteral("shown")
                                                      : QString();
    if (area->property("state").toString() == state)
        return;
    area->setProperty("state", state);
    clearLayout(area);
    if (state == u"loading") {
        area->addWidget(label(tr("Carregando histórico..."), "muted"));
        return;
    }
    // The area was already cleared, so a hidden history leaves it empty.
    if (!shown)
        return;
    const QList<PedidoHistoricoItem> items = m_form.history(tipo);
    if (items.isEmpty()) {
        area->addWidget(label(tr("Nenhum histórico disponível"), "muted"));
        return;
    }
    for (const PedidoHistoricoItem &item : items) {
        // Uses the server's preformatted date when present. The age is added only when the hours
        // are known and not negative.
        QString when =
            item.dataFormatada.isEmpty() ? PedidoTexts::dateTime(item.dataAlteracao) : item.dataFormatada;
        if (item.horasDesdeAlteracao && *item.horasDesdeAlteracao >= 0)
            when += QStringLiteral(" (%1)").arg(PedidoTexts::age(*item.horasDesdeAlteracao));
        auto *line = new QHBoxLayout;
        line->addWidget(label(when, "muted"));
        line->addWidget(label(item.usuario));
        if (!item.valorAnterior.isEmpty())
            line->addWidget(chip(PedidoCodes::changeValue(tipo, item.valorAnterior), "#64748b"));
        line->addWidget(label(QStringLiteral("→")));
        if (!item.valorNovo.isEmpty())
            line->addWidget(chip(PedidoCodes::changeValue(tipo, item.valorNovo), "#2563eb"));
        line->addStretch();
        area->addLayout(line);
        if (!item.observacao.isEmpty())
            area->addWidget(label(item.observacao, "hint"));
    }
}

// Six fixed facts laid out three per row: row i/3, column i%3. For example, entry 4, "Atualizado
// em", lands at row 1, column 1.
void PedidoDetailsDialog::populateDetalhes()
{
    clearLayout(m_detalhesLayout);
    const Pedido &pedido = *m_form.pedido();
    const std::optional<PedidoEntrega> entrega = m_form.currentEntrega();
    const auto orDash = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("—") : text;
    };
    const int codCliente = pedido.clienteCodigo();
    const QList<std::pair<QString, QString>> cards{
        {tr("ROL"), QString::number(pedido.rol)},
        {tr("Cliente ID"), codCliente > 0 ? QString::number(codCliente) : QStringLiteral("—")},
        {tr("Endereço ID"),
         entrega && entrega->codEndereco ? QString::number(*entrega->codEndereco) : QStringLiteral("—")},
        {tr("Criado em"), PedidoTexts::dateTime(pedido.createdAt)},
        {tr("Atualizado em"), PedidoTexts::dateTime(pedido.updatedAt)},
        {tr("Atualizado por"), orDash(pedido.updatedBy)},
    };
    auto *grid = new QGridLayout;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        auto *holder = new QVBoxLayout;
        card(cards[i].first, holder)->addWidget(label(cards[i].second, "cardValue"));
        grid->addLayout(holder, int(i / 3), int(i % 3));
    }
    m_detalhesLayout->addLayout(grid);
    m_detalhesLayout->addStretch();
}

// Charging is allowed when the user may either open the "Pagamentos" module or holds the
// permission of that name.
bool PedidoDetailsDialog::canCharge() const
{
    const QString pagamentos = QStringLiteral("Pagamentos");
    return m_services.auth.canAccessModule(pagamentos) || m_services.auth.hasPermission(pagamentos);
}

// The only place that writes form state into widgets. It runs on every form change and every tab
// switch, so each step must be safe to repeat.
void PedidoDetailsDialog::refresh()
{
    const std::optional<Pedido> &pedido = m_form.pedido();
    // Counts as loaded only with an order present and no load in progress, so a reload does not
    // fill the tabs or enable Recibo.
    const bool loaded = pedido.has_value() && !m_form.isLoading();
    // The choice follows the page order set in the constructor: loading first, then a non-empty
    // load error, otherwise the tabs.
    m_content->setCurrentIndex(m_form.isLoading() ? 0 : (!m_form.loadError().isEmpty() ? 1 : 2));
    m_loadError->setText(m_form.loadError());
    // Before the order arrives, the header shows the rol the dialog was opened with.
    m_rol->setText(QStringLiteral("#%1").arg(pedido ? pedido->rol : m_form.rol()));
    m_statusPill->setVisible(pedido.has_value());
    // `populate` runs once the order is loaded. Tabs are filled only after that, because every tab
    // builder dereferences the order.
    if (loaded && !m_populated)
        populate();
    if (m_populated)
        populateTab(m_tabs->currentIndex());

    if (pedido) {
        const StatusTagSpec status = statusSpec(pedido->flgSituacaoPedido, pedido->desFlgSituacaoPedido);
        m_statusPill->setSpec(status);
        m_statusCurrent->setSpec(status);
        m_updated->setText(
            tr("Atualizado em %1 por %2")
                .arg(PedidoTexts::dateTime(pedido->updatedAt),
                     pedido->updatedBy.isEmpty() ? tr("usuário não identificado") : pedido->updatedBy));
        const StatusTagSpec payment =
            paymentSpec(pedido->flgSituacaoPagamento, pedido->desFlgSituacaoPagamento);
        m_paymentSummary->setSpec(payment);
        m_paymentCurrent->setSpec(payment);
        const std::optional<PedidoEntrega> entrega = m_form.currentEntrega();
        // Without a current delivery, the empty spec produces the dash tag.
        const StatusTagSpec delivery = entrega
                                           ? deliverySpec(entrega->flgTipoEntrega, entrega->desFlgTipoEntrega)
                                           : deliverySpec({}, {});
        m_deliverySummary->setSpec(delivery);
        m_deliveryCurrent->setSpec(delivery);
        m_totalSummary->setText(pedido->valorTotal.toString());
        // The address card is shown only when the current delivery carries an address, and its
        // text is set only then.
        const bool hasAddress = entrega && entrega->endereco;
        m_enderecoCard->setVisible(hasAddress);
        if (hasAddress) {
            const Endereco &e = *entrega->endereco;
            // Up to three lines: "logradouro, bairro", then "cidade / uf" with " · CEP: …" when a
            // CEP exists, then the complemento when present.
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

    // Actions.
    m_actions->setVisible(!m_readOnly);
    // The status options are replaced only when the allowed list changes, so repeated refreshes do
    // not reset the select's list.
    const QStringList allowed = m_form.allowedStatuses();
    SelectOptions statuses;
    for (const QString &code : allowed)
        statuses.append({code, PedidoCodes::situacaoPedido(code)});
    if (m_novoStatus->options() != statuses)
        m_novoStatus->setOptions(statuses);
    m_novoStatus->setValue(m_form.novoStatus());
    m_novoStatus->setVisible(!allowed.isEmpty());
    m_noTransitions->setVisible(allowed.isEmpty());
    // Choosing "C" (cancel) marks the note as required and asks for the reason in the placeholder.
    const bool cancelling = m_form.novoStatus() == u"C";
    m_statusNoteLabel->setText(
        tr("Observação") +
        (cancelling ? QStringLiteral(" <span style=\"color:#dc2626;\">*</span>") : QString()));
    m_statusNote->setPlaceholderText(cancelling ? tr("Informe o motivo do cancelamento...")
                                                : tr("Detalhes adicionais (opcional)"));
    // Writes back only a differing value, so typing in the note is not interrupted by its own
    // echo.
    if (m_statusNote->toPlainText() != m_form.statusNote())
        m_statusNote->setPlainText(m_form.statusNote());
    showError(m_statusNoteError, m_form.fieldError(PedidoDetailsForm::Field::StatusNote));
    showError(m_statusError, m_form.cardError(PedidoDetailsForm::Change::Status));
    m_confirmBox->setVisible(m_form.awaitingConfirmation());

    m_novaSituacao->setValue(m_form.novaSituacaoPagamento());
    // An amount is asked for only when the new situation is "C" or "I".
    const bool paying = m_form.novaSituacaoPagamento() == u"C" || m_form.novaSituacaoPagamento() == u"I";
    m_amountArea->setVisible(paying);
    if (m_valorPago->text() != m_form.valorPago())
        m_valorPago->setText(m_form.valorPago());
    // The paid and pending totals come from the form's payment summary. They are hidden entirely
    // while there is none.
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

    m_novaForma->setValue(m_form.novaForma());
    const bool entregando = m_form.novaForma() == u"E";
    m_noAddressHint->setVisible(entregando && m_form.activeAddresses().isEmpty());
    m_addressArea->setVisible(entregando);
    m_enderecoSelect->setValue(m_form.endereco() ? QString::number(*m_form.endereco()) : QString());
    if (m_entregaNote->toPlainText() != m_form.entregaNote())
        m_entregaNote->setPlainText(m_form.entregaNote());
    showError(m_enderecoError, m_form.fieldError(PedidoDetailsForm::Field::Endereco));
    showError(m_deliveryError, m_form.cardError(PedidoDetailsForm::Change::Entrega));

    // Brings each timeline history area up to date. The rebuild inside happens only when an area's
    // state changed.
    for (auto it = m_historyAreas.cbegin(); it != m_historyAreas.cend(); ++it)
        refreshHistory(it.key());

    // Footer.
    const bool onGeral = m_tabs->currentIndex() == 0;
    const QList<PedidoDetailsForm::Change> pending = m_form.pendingChanges();
    const bool confirming = m_form.awaitingConfirmation();
    // The pending summary shows only when something is pending and no cancellation is waiting for
    // confirmation. Each chip marks one kind of change.
    m_pending->setVisible(!m_readOnly && onGeral && !pending.isEmpty() && !confirming);
    m_chipStatus->setVisible(pending.contains(PedidoDetailsForm::Change::Status));
    m_chipEntrega->setVisible(pending.contains(PedidoDetailsForm::Change::Entrega));
    m_chipPagamento->setVisible(pending.contains(PedidoDetailsForm::Change::Pagamento));
    m_pendingCount->setText(QStringLiteral("· ") + m_form.pendingText());
    m_receipt->setVisible(!m_readOnly);
    m_receipt->setEnabled(loaded);
    // Cobrar is hidden once the payment situation is "C". The F2 shortcut is narrower and charges
    // only when it is "P" or "I".
    m_charge->setVisible(!m_readOnly && canCharge() && pedido && pedido->flgSituacaoPagamento != u"C");
    m_confirmFooter->setVisible(!m_readOnly && onGeral && confirming);
    // While saving, the confirm button shows "Salvando..." and is disabled.
    m_confirm->setText(m_form.isSaving() ? tr("Salvando...") : tr("Confirmar Cancelamento"));
    m_confirm->setEnabled(!m_form.isSaving());
    m_save->setVisible(!m_readOnly && onGeral && !confirming);
    // Three texts: saving, nothing pending, or the label plus spaces that leave room for the count
    // chip.
    m_save->setText(m_form.isSaving()   ? tr("Salvando alterações...")
                    : pending.isEmpty() ? tr("Nenhuma alteração")
                                        : QString(tr("Salvar Alterações") + QStringLiteral("      ")));
    m_saveCount->setText(QString::number(pending.size()));
    // The count is shown only for two or more pending changes and is hidden while saving.
    m_saveCount->setVisible(pending.size() > 1 && !m_form.isSaving());
    m_save->setEnabled(m_form.canSave());
}

// Opens the charging dialog for the loaded order. It does nothing without an order or in read-only
// mode.
void PedidoDetailsDialog::openCobranca()
{
    const std::optional<Pedido> &pedido = m_form.pedido();
    if (!pedido || m_readOnly)
        return;
    const std::optional<ResumoPagamentoPedido> &resumo = m_form.resumo();
    // The amount due comes from the payment summary when one exists. A client code of zero or less
    // is passed as absent.
    CobrancaModal::Options options{
        {pedido->rol, pedido->valorTotal, resumo ? std::optional(resumo->valorPendente) : std::nullopt,
         pedido->nomeCliente, pedido->codCliente > 0 ? std::optional(pedido->codCliente) : std::nullopt,
         std::nullopt},
        // The receipt takes the place of the charging dialog.
        [this] {
            // Printing from the charging dialog closes it first, so the receipt is the only dialog
            // left open.
            if (m_cobranca)
                m_cobranca->reject();
            openReceipt();
        },
        {}};
    // `hostFor` places the charging dialog above any dialog already open, otherwise over this one.
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_theme, options,
                                    CobrancaModal::hostFor(this));
    // Kept so that the print callback above can close this same dialog.
    m_cobranca = modal;
    // The order is read again: its payment situation and totals changed.
    connect(modal, &CobrancaModal::pagamentoAprovado, this, [this] {
        m_form.load();
        Q_EMIT statusUpdated();
    });
    // `open` shows the charging dialog as window-modal without blocking here. The result comes
    // back through `pagamentoAprovado`.
    modal->open();
}

// Opens the service receipt for the loaded order. While `m_receiptDialog` is set, a second request
// does nothing.
void PedidoDetailsDialog::openReceipt()
{
    if (!m_form.pedido() || m_receiptDialog)
        return;
    auto *receipt = new ComprovanteServicoDialog(*m_form.pedido(), m_services.empresaConfig, m_theme, this);
    // The receipt deletes itself when closed.
    receipt->setAttribute(Qt::WA_DeleteOnClose);
    m_receiptDialog = receipt;
    receipt->open();
}

// F2 is a charging shortcut. It works only when editable, with no receipt open, and while focus is
// not in a text field.
void PedidoDetailsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && !m_readOnly && !m_receiptDialog &&
        !TypingFocus::isTyping(focusWidget())) {
        // A charge is requested only with an order loaded, permission to charge and a payment
        // situation of "P" or "I".
        const std::optional<Pedido> &pedido = m_form.pedido();
        if (pedido && canCharge() &&
            (pedido->flgSituacaoPagamento == u"P" || pedido->flgSituacaoPagamento == u"I"))
            Q_EMIT cobrancaRequested(pedido->rol);
        // F2 is accepted even when no charge is requested, so it does not reach QDialog.
        event->accept();
        return;
    }
    // Every other key, such as Esc, keeps QDialog's handling.
    QDialog::keyPressEvent(event);
}
