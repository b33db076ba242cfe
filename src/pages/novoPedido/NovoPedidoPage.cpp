/*
 * Lays out the new-order screen over a NovoPedidoForm and wires its cards, the draft keeper and
 * the outbox together. Permission chooses between a no-access label and the scrolling entry, and
 * every form change runs refresh, which enables the parts and refreshes each card. Customer picks,
 * removals and editor saves ask before a cart with lines is emptied. A successful save opens the
 * registered-order modal, whose buttons lead to charging, the receipt and labels. Outbox signals
 * reopen refused kept orders for correction and tell the modal the number of an order kept while
 * the server was away.
 */
#include "pages/novoPedido/NovoPedidoPage.h"

#include "api/ApiError.h"
#include "api/JsonText.h"
#include "api/Outbox.h"
#include "api/StorageService.h"
#include "components/OutcomeReporter.h"
#include "components/SearchSelect.h"
#include "components/Toaster.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/ClienteCard.h"
#include "pages/novoPedido/DraftPromptDialog.h"
#include "pages/novoPedido/EntryCard.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"
#include "pages/novoPedido/PedidoSidePanel.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "pages/novoPedido/TabelasCard.h"
#include "features/clienteEditor/ClienteEditorDialog.h"
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "services/FormaPagamento.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"
#include "ui/Theme.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Delay before the product search takes focus, after a customer loads or an address is chosen.
constexpr int kFocusSearchMs = 100;
// Largest picture accepted for a cart line: 5 × 1024 × 1024 = 5,242,880 bytes.
constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;
constexpr int kSideWidth = 360;
// From this window width on, the dates, delivery and payment stand beside the order.
constexpr int kWideWindow = 1280;

// The unfinished order on this machine is its user's, in its company.
QString draftOwner(const AuthStore &auth)
{
    // The company code is upper-cased and the user name lower-cased, so code "ab" with user
    // "Caixa1" gives "AB:caixa1"; with no user it is just "AB:".
    const QString user = auth.user() ? auth.user()->username : QString();
    return auth.codigoEmpresa().toUpper() + QLatin1Char(':') + user.toLower();
}

QString chooseImageFile(QWidget *parent)
{
    // Returns an empty string when the choice is cancelled, which the photo handler treats as
    // nothing chosen.
    return QFileDialog::getOpenFileName(parent, QObject::tr("Selecionar imagem"), QString(),
                                        QObject::tr("Imagens (*.png *.jpg *.jpeg *.webp *.gif)"));
}
} // namespace

// The confirmation dialogs and the file chooser are held as callables, and the rest of the page
// asks only through m_confirm, m_confirmCash and m_chooseFile.
NovoPedidoPage::NovoPedidoPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), QStringLiteral("Novo Pedido"), this))
    , m_form(new NovoPedidoForm({services.clienteCache, services.tabelasPreco, services.produtos, services.pedidos},
                                &QDateTime::currentDateTime, this))
    , m_drafts(new PedidoDraftKeeper(*m_form, services.drafts, services.localStore, draftOwner(context.auth), this))
    , m_confirm([](ClienteTrocaDialog::Kind kind, int count, QWidget *over) {
        ClienteTrocaDialog dialog(kind, count, over);
        return dialog.exec() == QDialog::Accepted;
    })
    , m_confirmCash([](const Pedido &pedido, QWidget *over) {
        return QMessageBox::question(over, tr("Pagamento em dinheiro"),
                                     tr("Registrar o pagamento em dinheiro de %1 do pedido provisório P-%2? "
                                        "Ele vai ao servidor logo depois do pedido.")
                                         .arg(pedido.valorTotal.toString())
                                         .arg(pedido.provisional)) == QMessageBox::Yes;
    })
    , m_chooseFile(&chooseImageFile)
{
    setObjectName(QStringLiteral("novoPedidoPage"));
    // Index 0 is the no-permission label and index 1 the scrolling entry. applyAccess switches by
    // these positions, so the order of addWidget matters.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_noView = new QLabel(tr("Você não tem permissão para visualizar esta página."), this);
    m_noView->setObjectName(QStringLiteral("noPermission"));
    m_noView->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_noView);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(1600);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(0, 0, 8, 16);
    page->setSpacing(12);
    page->addWidget(buildHeader());
    m_noAdd = new QLabel(tr("Você não tem permissão para criar pedidos."), content);
    m_noAdd->setObjectName(QStringLiteral("hint"));
    page->addWidget(m_noAdd);
    m_warnings = new QFrame(content);
    m_warnings->setObjectName(QStringLiteral("warningBox"));
    auto *warnings = new QVBoxLayout(m_warnings);
    warnings->setContentsMargins(12, 8, 12, 8);
    m_warningText = new QLabel(m_warnings);
    m_warningText->setObjectName(QStringLiteral("validationWarnings"));
    warnings->addWidget(m_warningText);
    page->addWidget(m_warnings);
    page->addWidget(buildWaitingNotice(content));

    // The columns start side by side with the side panel at fixed width; resizeEvent stacks them
    // below the wide threshold.
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(12);
    auto *main = new QVBoxLayout;
    main->setSpacing(12);
    m_cliente = new ClienteCard(*m_form, services.clientes, context.theme, content);
    main->addWidget(m_cliente);
    m_tabelas = new TabelasCard(*m_form, content);
    main->addWidget(m_tabelas);
    m_cart = new CartView(*m_form, context.theme, context.toaster, content);
    main->addWidget(m_cart);
    main->addStretch();
    m_columns->addLayout(main, 1);
    m_side = new PedidoSidePanel(*m_form, context.theme, content);
    m_side->setFixedWidth(kSideWidth);
    m_columns->addWidget(m_side, 0, Qt::AlignTop);
    page->addLayout(m_columns, 1);
    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    buildShortcuts();
    // The row is turned into the line's id before uploading, because rows can move while the
    // picture goes up; attachPhoto looks the row up again by id afterwards.
    connect(m_cart, &CartView::photoRequested, this, [this](int row) {
        const QString path = m_chooseFile(this);
        if (!path.isEmpty())
            attachPhoto(m_form->cart().line(row).id, path);
    });
    connect(m_form, &NovoPedidoForm::changed, this, &NovoPedidoPage::refresh);
    // The waiting order's answer came while it was on screen: told here, once.
    connect(m_form, &NovoPedidoForm::registeredLater, this, [this](const Pedido &pedido) {
        // As after a save: the draft is forgotten, and the picker is emptied because the form was
        // just cleared.
        m_drafts->forget(true);
        picker()->setSelection({}, {});
        showRegistered(pedido);
    });
    // An order kept while the server was away was made while its dialog is up.
    connect(&m_services.pedidos.outbox(), &Outbox::settled, this,
            [this](const OutboxEntry &entry, const QJsonValue &answer) {
                // Only the modal of the order with this pendingKey is told its rol; an answer that
                // cannot be read leaves the modal as it is.
                if (!m_registered || m_registered->pedido().pendingKey != entry.key)
                    return;
                try {
                    m_registered->registeredAs(PedidoService::created(answer).rol);
                } catch (const ApiError &) {
                }
            });
    // A correction asked for while the page exists is taken at once. One asked before the page was
    // built is taken below and opened once the event loop runs, after construction ends.
    connect(&m_services.pedidos.outbox(), &Outbox::correctionRequested, this,
            [this](const QByteArray &) { correct(m_services.pedidos.outbox().takeCorrection()); });
    if (const QByteArray asked = m_services.pedidos.outbox().takeCorrection(); !asked.isEmpty())
        QTimer::singleShot(0, this, [this, asked] { correct(asked); });
    connect(m_form, &NovoPedidoForm::refusedLater, this,
            [this](const QString &message) { m_context.toaster.error(message); });
    connect(m_permissions, &PagePermissions::accessChanged, this, &NovoPedidoPage::applyAccess);
    connect(m_drafts, &PedidoDraftKeeper::changed, this, &NovoPedidoPage::refreshPrompt);
    // A restored draft whose customer could not be read puts the picker back on whatever the form
    // holds.
    connect(m_drafts, &PedidoDraftKeeper::clienteUnreadable, this, [this] {
        showChosenCliente();
        m_context.toaster.error(tr("Não foi possível carregar os dados do cliente."));
    });
    connect(m_cliente, &ClienteCard::picked, this, [this](const QString &value) { choose(value.toInt()); });
    connect(m_cliente, &ClienteCard::removeRequested, this, &NovoPedidoPage::removeCliente);
    connect(m_cliente, &ClienteCard::createRequested, this, [this](const QString &nome) { openEditor(false, 1, nome); });
    connect(m_side, &PedidoSidePanel::enderecoChosen, this,
            [this] { QTimer::singleShot(kFocusSearchMs, m_cart, &CartView::focusSearch); });
    connect(m_side, &PedidoSidePanel::editClienteRequested, this, [this] { openEditor(true, 2, {}); });
    // Access is applied once now; later changes come through accessChanged.
    applyAccess();
    m_drafts->lookUp();
}

NovoPedidoPage::~NovoPedidoPage()
{
    // Leaving the screen keeps the unfinished order on this machine.
    m_drafts->leave();
}

// Measured on the window, not the page: a window 1280 wide lays out side by side, and 1279 stacks.
// Returning when the direction already matches means the side's width limits are only touched on a
// switch.
void NovoPedidoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = window()->width() >= kWideWindow;
    if (wide == (m_columns->direction() == QBoxLayout::LeftToRight))
        return;
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_side->setFixedWidth(kSideWidth);
    } else {
        // Under the order, as wide as it.
        m_side->setMinimumWidth(0);
        m_side->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void NovoPedidoPage::refreshPrompt()
{
    // The prompt is wanted while a draft is offered or being restored, and kept open while a load
    // runs even with no offer, with its buttons locked by setBusy.
    const bool busy = m_drafts->isLoading() || m_drafts->isRestoring();
    const bool wanted = m_drafts->offer().has_value() || m_drafts->isRestoring();
    if (wanted && !m_prompt) {
        m_prompt = new DraftPromptDialog(this);
        m_prompt->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_prompt, &DraftPromptDialog::restoreRequested, this, [this] { m_drafts->restore(); });
        connect(m_prompt, &DraftPromptDialog::declineRequested, this, [this] { m_drafts->decline(); });
        // Closing the prompt otherwise answers "Não".
        connect(m_prompt, &QDialog::rejected, this, [this] {
            // A close while restoring, or with no offer left, declines nothing.
            if (m_drafts->offer() && !m_drafts->isRestoring())
                m_drafts->decline();
        });
        m_prompt->open();
    }
    if (m_prompt) {
        m_prompt->setBusy(m_drafts->isLoading(), m_drafts->isRestoring());
        // Accepted only when nothing is offered, restored or loading any more.
        if (!wanted && !busy)
            m_prompt->accept();
    }
}

QWidget *NovoPedidoPage::buildHeader()
{
    QVBoxLayout *body = nullptr;
    // An empty title gives a card with no title label.
    QFrame *frame = EntryCard::card(this, {}, body);
    auto *row = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Novo Pedido"), frame);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto *subtitle = new QLabel(tr("Novo lançamento de pedido no sistema"), frame);
    subtitle->setObjectName(QStringLiteral("hint"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    m_cancel = new QPushButton(tr("Cancelar"), frame);
    m_cancel->setObjectName(QStringLiteral("cancelarPedido"));
    m_save = new QPushButton(tr("Salvar Pedido"), frame);
    m_save->setObjectName(QStringLiteral("salvarPedido"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setMinimumWidth(140);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    body->addLayout(row);
    // Cancelling forgets the draft with false, where a save passes true, and empties the form and
    // the picker.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_drafts->forget(false);
        m_form->clear();
        picker()->setSelection({}, {});
    });
    // The task is not awaited; save guards itself against the page closing.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    return frame;
}

void NovoPedidoPage::buildShortcuts()
{
    // F1 to F4 focus a field of the last cart line, and F6 the product search. Window context lets
    // them fire from anywhere in the window.
    const QList<std::pair<int, CartView::Field>> lineKeys{{Qt::Key_F1, CartView::Field::Servico},
                                                          {Qt::Key_F2, CartView::Field::Cor},
                                                          {Qt::Key_F3, CartView::Field::Marca},
                                                          {Qt::Key_F4, CartView::Field::Preco}};
    for (const auto &[key, field] : lineKeys) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, field] { m_cart->focusLastLine(field); });
    }
    auto *search = new QShortcut(QKeySequence(Qt::Key_F6), this);
    search->setContext(Qt::WindowShortcut);
    connect(search, &QShortcut::activated, m_cart, &CartView::focusSearch);
}

void NovoPedidoPage::applyAccess()
{
    const PageAccess &access = m_permissions->access();
    // Without view permission the label at index 0 shows instead of the entry.
    m_stack->setCurrentIndex(access.canView ? 1 : 0);
    m_form->setMayAdd(access.canAdd);
    refresh();
}

QStringList NovoPedidoPage::warnings() const
{
    // Empty while the warning box is hidden, that is, while the cart is empty or nothing stands in
    // the way.
    return m_warnings->isHidden() ? QStringList() : m_form->problems();
}

void NovoPedidoPage::refresh()
{
    const bool saving = m_form->isSaving();
    const bool waiting = m_form->isWaiting();
    m_noAdd->setVisible(!m_form->mayAdd());
    // The saved order waiting for the server stays on screen as it was sent.
    m_waiting->setVisible(waiting);
    if (waiting)
        m_waitingText->setText(tr("Pedido aguardando confirmação do servidor. Ele será enviado de novo "
                                  "automaticamente assim que o servidor responder, e não será registrado duas "
                                  "vezes: não digite este pedido outra vez."));
    // While an order waits, the customer, tables, cart and side panel are disabled, so the order
    // on screen stays as it was sent.
    for (QWidget *part : {static_cast<QWidget *>(m_cliente), static_cast<QWidget *>(m_tabelas),
                          static_cast<QWidget *>(m_cart), static_cast<QWidget *>(m_side)})
        part->setEnabled(!waiting);
    m_cancel->setEnabled(!saving && !waiting);
    m_save->setEnabled(m_form->canSave());
    // While an order waits, the save button turns into "Enviar novamente", since canSave allows a
    // resend.
    m_save->setText(saving ? tr("Salvando...") : waiting ? tr("Enviar novamente") : tr("Salvar Pedido"));
    const QStringList problems = m_form->problems();
    // Problems show only once the cart has a line, so an empty new order is not greeted with
    // warnings.
    m_warnings->setVisible(!m_form->cart().isEmpty() && !problems.isEmpty());
    QStringList lines;
    for (const QString &problem : problems)
        lines << QStringLiteral("⚠ ") + problem;
    m_warningText->setText(lines.join(QLatin1Char('\n')));
    m_cliente->refresh();
    m_tabelas->refresh();
    m_side->refresh();
    m_cart->refreshState();
}

void NovoPedidoPage::choose(int codCliente)
{
    const int current = m_form->codCliente();
    // Picking the customer already shown or loading does nothing. The same code as a remembered
    // but unread customer is read again.
    if (codCliente == current && (m_form->cliente() || m_form->isClienteLoading()))
        return;
    // Only a confirmed change to another customer empties the cart.
    if (current > 0 && codCliente != current && !m_form->cart().isEmpty()) {
        // Declining puts the picker back on the current customer.
        if (!confirmEmptying(ClienteTrocaDialog::Kind::Change)) {
            showChosenCliente();
            return;
        }
        // The cart is emptied here, because loadCliente never touches it.
        m_form->cart().clear();
        m_form->search().clear();
    }
    // Not awaited; pickCliente guards itself with its own QPointer.
    pickCliente(codCliente);
}

void NovoPedidoPage::showChosenCliente()
{
    if (m_form->cliente())
        picker()->setSelection(QString::number(m_form->cliente()->codCliente), m_form->cliente()->nome);
    else
        picker()->setSelection({}, {});
}

QCoro::Task<> NovoPedidoPage::pickCliente(int codCliente)
{
    QPointer<NovoPedidoPage> self(this);
    const bool loaded = co_await m_form->loadCliente(codCliente);
    if (!self)
        co_return;
    if (!loaded) {
        // Not when a later pick or a removal took over.
        if (!m_form->isClienteLoading() && m_form->codCliente() == codCliente) {
            showChosenCliente();
            m_context.toaster.error(tr("Não foi possível carregar os dados do cliente."));
        }
        co_return;
    }
    // After a successful load the search takes focus a moment later.
    QTimer::singleShot(kFocusSearchMs, m_cart, &CartView::focusSearch);
}

bool NovoPedidoPage::confirmEmptying(ClienteTrocaDialog::Kind kind)
{
    // The dialog is told how many lines would be lost.
    return m_confirm(kind, m_form->cart().rowCount(), this);
}

void NovoPedidoPage::removeCliente()
{
    // An empty cart is removed without a question.
    if (!m_form->cart().isEmpty() && !confirmEmptying(ClienteTrocaDialog::Kind::Removal)) {
        showChosenCliente();
        return;
    }
    m_form->removeCliente();
    picker()->setSelection({}, {});
}

// withCliente opens the editor on the loaded customer and does nothing when none is loaded. step
// and nome become the editor's first step and prefilled name.
void NovoPedidoPage::openEditor(bool withCliente, int step, const QString &nome)
{
    ClienteEditorDialog::Options options;
    if (withCliente) {
        if (!m_form->cliente())
            return;
        options.cliente = *m_form->cliente();
    }
    options.initialStep = step;
    options.prefillNome = nome;
    options.reporter = OutcomeReporter(m_context.toaster);
    auto *editor = new ClienteEditorDialog(m_services.clientes, m_services.tabelasPreco, m_services.cep,
                                           m_context.theme, options, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &ClienteEditorDialog::succeeded, this, [this](const QString &text) { m_context.toaster.success(text); });
    connect(editor, &ClienteEditorDialog::failed, this, [this](const QString &text) { m_context.toaster.error(text); });
    connect(editor, &ClienteEditorDialog::waiting, this, [this](const QString &text) { m_context.toaster.info(text); });
    connect(editor, &ClienteEditorDialog::saved, this, [this, editor](const Cliente &cliente) {
        if (!cliente.pendingKey.isEmpty()) {
            // Made while the server is away: the order goes after its create.
            if (m_form->cart().isEmpty() || confirmEmptying(ClienteTrocaDialog::Kind::Change)) {
                m_form->cart().clear();
                m_form->search().clear();
                picker()->setSelection(QString::number(0), cliente.nome);
                m_form->useKeptCliente(cliente);
            }
            // The editor closes whether or not the emptying was confirmed; declining keeps the
            // current order as it was.
            editor->close();
            return;
        }
        // The saved customer is read again with its new addresses and tables.
        m_services.clienteCache.drop(cliente.codCliente);
        const int current = m_form->codCliente();
        const bool same = current == cliente.codCliente;
        // No question is asked for the same customer, for a form without one, or with an empty
        // cart. Editing the loaded customer therefore rereads it and keeps the cart.
        if (same || current == 0 || m_form->cart().isEmpty() || confirmEmptying(ClienteTrocaDialog::Kind::Change)) {
            if (!same && current != 0) {
                m_form->cart().clear();
                m_form->search().clear();
            }
            picker()->setSelection(QString::number(cliente.codCliente), cliente.nome);
            // Called directly, not through choose, so the same code takes loadCliente's reread
            // path, which keeps the old copy on screen until the new one arrives.
            pickCliente(cliente.codCliente);
        }
        editor->close();
    });
    editor->open();
}

QCoro::Task<> NovoPedidoPage::save()
{
    if (!m_form->canSave())
        co_return;
    QPointer<NovoPedidoPage> self(this);
    // The screen may close while the order is on its way: what the answer
    // needs then is taken now.
    const OutcomeReporter reporter(m_context.toaster);
    // The draft copies are taken before the await, so the draft can still be forgotten if the page
    // and its keeper are gone.
    const PedidoDraftKeeper::Copies drafts = m_drafts->copies();
    // Whether this is a resend decides below whether the waiting notice is toasted again.
    const bool again = m_form->isWaiting();
    try {
        const Pedido pedido = co_await m_form->save();
        if (!self) {
            // Leaving wrote the order on this machine: it is saved, so it goes.
            PedidoDraftKeeper::forget(drafts, true);
            reporter.success(tr("Pedido ROL #%1 registrado.").arg(pedido.rol));
            co_return;
        }
        m_drafts->forget(true);
        picker()->setSelection({}, {});
        showRegistered(pedido);
    } catch (const ApiError &error) {
        if (!Outbox::leftUnknown(error)) {
            // The order typed stays on this machine, written when the screen closed.
            reporter.error(error.message());
            co_return;
        }
        // The order is the outbox's now: no draft of it may be saved again.
        if (self)
            m_drafts->forget(true);
        else
            PedidoDraftKeeper::forget(drafts, true);
        // Shown for a first unknown outcome, or when the page is gone; a resend that stays unknown
        // already has the notice on screen.
        if (!self || !again)
            reporter.info(tr("Sem resposta do servidor: o pedido aguarda confirmação e será enviado de novo "
                             "automaticamente."));
    }
}

QWidget *NovoPedidoPage::buildWaitingNotice(QWidget *parent)
{
    m_waiting = new QFrame(parent);
    m_waiting->setObjectName(QStringLiteral("waitingBox"));
    m_waiting->setStyleSheet(QStringLiteral("#waitingBox { background: #fffbeb; border: 1px solid #f59e0b;"
                                            "border-radius: 8px; } #waitingBox QLabel { color: #92400e; }"));
    auto *row = new QHBoxLayout(m_waiting);
    row->setContentsMargins(12, 8, 12, 8);
    m_waitingText = new QLabel(m_waiting);
    m_waitingText->setObjectName(QStringLiteral("aguardandoConfirmacao"));
    m_waitingText->setWordWrap(true);
    row->addWidget(m_waitingText, 1);
    auto *fresh = new QPushButton(tr("Novo pedido"), m_waiting);
    fresh->setObjectName(QStringLiteral("novoPedidoEmBranco"));
    // A blank order starts while the old one stays with the outbox; the form ignores this during a
    // save.
    connect(fresh, &QPushButton::clicked, this, [this] {
        m_form->startNew();
        picker()->setSelection({}, {});
    });
    row->addWidget(fresh);
    m_waiting->hide();
    return m_waiting;
}

void NovoPedidoPage::showRegistered(const Pedido &pedido)
{
    // Only one registered-order modal at a time; an older one is closed first.
    if (m_registered)
        m_registered->close();
    m_registered = new PedidoRegistradoModal(pedido, m_context.theme, this);
    connect(m_registered, &PedidoRegistradoModal::cobrarRequested, this, [this](const Pedido &registered) {
        // An order without a server number (rol 0) is charged in cash through the outbox; one with
        // a number opens the charge modal.
        if (registered.rol == 0)
            chargeCash(registered);
        else
            openCobranca(registered);
    });
    connect(m_registered, &PedidoRegistradoModal::reciboRequested, this, &NovoPedidoPage::openRecibo);
    connect(m_registered, &PedidoRegistradoModal::etiquetasRequested, this, &NovoPedidoPage::openEtiquetas);
    m_registered->open();
}

SearchSelect *NovoPedidoPage::picker() const
{
    return m_cliente->picker();
}

QPushButton *NovoPedidoPage::entregaButton() const
{
    return m_side->entregaButton();
}

CustomSelect *NovoPedidoPage::enderecoSelect() const
{
    return m_side->enderecoSelect();
}

DatePickerField *NovoPedidoPage::prazoField() const
{
    return m_side->prazoField();
}

EtiquetasPedidoModal *NovoPedidoPage::etiquetasDialog() const
{
    return m_etiquetas;
}

void NovoPedidoPage::openEtiquetas(const Pedido &pedido)
{
    // One dialog while the page lives, so the label size chosen stays chosen.
    if (!m_etiquetas)
        m_etiquetas = new EtiquetasPedidoModal(m_services.pedidos, m_context.theme, this);
    // The order as saved carries its lines; an answer without them is read again.
    if (pedido.lstProdutos.isEmpty())
        m_etiquetas->openForRol(pedido.rol);
    else
        m_etiquetas->openForPedido(pedido);
}

QCoro::Task<> NovoPedidoPage::correct(QByteArray key)
{
    // Only refused entries of kind "pedido" are reopened.
    const std::optional<OutboxEntry> entry = m_services.pedidos.outbox().find(key);
    if (!entry || entry->state != OutboxEntry::State::Refused || entry->kind != QLatin1String("pedido"))
        co_return;
    if (m_form->isSaving() || m_form->isWaiting() || (!m_form->cart().isEmpty() && !confirmEmptying(ClienteTrocaDialog::Kind::Change)))
        co_return;
    // The kept draft must parse as a JSON object; otherwise the user is told to discard the order
    // and enter it again.
    const std::optional<QJsonValue> typed = JsonText::parse(entry->draft);
    if (!typed || !typed->isObject()) {
        m_context.toaster.error(tr("Este pedido não pode ser aberto para correção. Descarte-o e registre-o de novo."));
        co_return;
    }
    QPointer<NovoPedidoPage> self(this);
    // The form is cleared before the draft is restored and marked as correcting only afterwards,
    // because clear forgets m_correcting.
    m_form->clear();
    co_await m_drafts->restoreFrom(PedidoDraft::fromJson(typed->toObject()));
    if (!self)
        co_return;
    m_form->setCorrecting(key);
    showChosenCliente();
    m_context.toaster.info(tr("Pedido provisório P-%1 aberto para correção: %2").arg(entry->provisional).arg(entry->reason));
}

void NovoPedidoPage::openRecibo(const Pedido &pedido)
{
    auto *recibo = new ComprovanteServicoDialog(pedido, m_services.empresaConfig, m_context.theme, this);
    recibo->setAttribute(Qt::WA_DeleteOnClose);
    recibo->open();
}

void NovoPedidoPage::chargeCash(const Pedido &pedido)
{
    // The question is asked over the registered-order modal when one is up.
    if (!m_confirmCash(pedido, m_registered ? static_cast<QWidget *>(m_registered) : this))
        return;
    PagamentoRequest request;
    request.valor = pedido.valorTotal;
    request.formaPagamento = FormasPagamento::code(FormaPagamento::Dinheiro);
    try {
        // The payment is kept in the outbox under a new key, tied to the order's pendingKey and
        // provisional number. If keeping it fails, the error is toasted and nothing is marked
        // paid.
        m_services.pagamentos.keepManual(request, Outbox::newKey(), pedido.pendingKey, pedido.provisional);
    } catch (const ApiError &error) {
        m_context.toaster.error(error.message());
        return;
    }
    m_context.toaster.info(tr("Pagamento em dinheiro de %1 guardado: vai ao servidor logo depois do pedido "
                              "provisório P-%2.")
                               .arg(pedido.valorTotal.toString())
                               .arg(pedido.provisional));
    // Marks paid only if the modal still shows this same order.
    if (m_registered && m_registered->pedido().pendingKey == pedido.pendingKey)
        m_registered->markPaid();
}

void NovoPedidoPage::openCobranca(const Pedido &pedido)
{
    // The customer code is passed only when positive.
    CobrancaModal::Options options{{pedido.rol, pedido.valorTotal, std::nullopt, pedido.nomeCliente,
                                    pedido.codCliente > 0 ? std::optional(pedido.codCliente) : std::nullopt,
                                    std::nullopt},
                                   {},
                                   {},
                                   OutcomeReporter(m_context.toaster)};
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_context.theme, options,
                                    CobrancaModal::hostFor(this));
    // rol is captured by value, so only the modal of the order charged is marked paid.
    connect(modal, &CobrancaModal::pagamentoAprovado, this, [this, rol = pedido.rol] {
        m_context.toaster.success(tr("Pagamento registrado com sucesso!"));
        if (m_registered && m_registered->pedido().rol == rol)
            m_registered->markPaid();
    });
    modal->open();
}

QCoro::Task<> NovoPedidoPage::attachPhoto(QString lineId, QString path)
{
    // Finds a line's current row by id, or -1 when it was removed meanwhile.
    const auto rowOf = [this](const QString &id) {
        const QList<CartItem> &lines = m_form->cart().lines();
        for (qsizetype row = 0; row < lines.size(); ++row) {
            if (lines.at(row).id == id)
                return static_cast<int>(row);
        }
        return -1;
    };
    QFile file(path);
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    // The type is judged by content, not by extension. SVG is refused even though its type starts
    // with "image/". Files over the size limit, or that cannot be opened, fail before any upload.
    if (!type.startsWith(QLatin1String("image/")) || type.contains(QLatin1String("svg"))
        || QFileInfo(path).size() > kMaxPhotoBytes || !file.open(QIODevice::ReadOnly)) {
        m_context.toaster.error(tr("Erro ao enviar imagem"));
        co_return;
    }
    UploadFile upload{file.readAll(), QFileInfo(path).fileName(), type};
    file.close();
    // The interface may restart while the picture goes up: after the upload
    // nothing of the page is touched unless it is still there.
    QPointer<NovoPedidoPage> self(this);
    // The toaster has its own QPointer, since it may be destroyed during the upload even when the
    // page outlives it.
    QPointer<Toaster> toaster(&m_context.toaster);
    const OutcomeReporter reporter(m_context.toaster);
    StorageService &storage = m_services.storage;
    const QString sending = toaster->info(tr("Enviando imagem..."));
    QString url;
    try {
        url = co_await storage.uploadImage(std::move(upload));
    } catch (const ApiError &error) {
        qWarning().noquote() << "Erro ao enviar imagem:" << error.message();
    }
    if (toaster)
        toaster->removeToast(sending);
    // An empty url, whether from an error or an empty answer, counts as a failed upload.
    if (url.isEmpty()) {
        reporter.error(tr("Erro ao enviar imagem"));
        co_return;
    }
    // An upload that finishes after the page closed is reported but attached to nothing.
    if (!self) {
        reporter.error(tr("Imagem enviada, mas o pedido em edição foi fechado antes de recebê-la."));
        co_return;
    }
    reporter.success(tr("Imagem enviada!"));
    const int row = rowOf(lineId);
    // A line removed during the upload gets nothing.
    if (row >= 0)
        m_form->cart().setFoto(row, url);
}
