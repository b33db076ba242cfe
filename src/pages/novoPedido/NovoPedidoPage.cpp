#include "pages/novoPedido/NovoPedidoPage.h"

#include "api/ApiError.h"
#include "api/StorageService.h"
#include "components/CustomSelect.h"
#include "components/DatePickerField.h"
#include "components/SearchSelect.h"
#include "components/Toaster.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/DraftPromptDialog.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "pages/shared/ClienteEditorDialog.h"
#include "pages/shared/CobrancaModal.h"
#include "pages/shared/EtiquetasPedidoModal.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/Masks.h"
#include "session/PagePermissions.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kFocusSearchMs = 100;
constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;
constexpr int kSideWidth = 360;
// From this window width on, the dates, delivery and payment stand beside the order.
constexpr int kWideWindow = 1280;

QFrame *card(QWidget *parent, const QString &title, QVBoxLayout *&body)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(8);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, frame);
        label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
        body->addWidget(label);
    }
    return frame;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("filterLabel"));
    return label;
}

// "Código: 12 • Doc: 123.456.789-09", each part only when known.
QString optionDetails(const ItemFiltro &item)
{
    QStringList parts;
    if (!item.code.isEmpty())
        parts << QObject::tr("Código: ") + item.code;
    const QString digits = Masks::digitsOf(item.details);
    if (!digits.isEmpty()) {
        const QString doc = digits.size() == 11 ? Masks::cpf(digits) : digits.size() == 14 ? Masks::cnpj(digits) : digits;
        parts << QObject::tr("Doc: ") + doc;
    }
    return parts.join(QStringLiteral(" • "));
}

QString enderecoLabel(const Endereco &endereco)
{
    QStringList parts;
    if (endereco.flgEnderecoPadrao == u"Y")
        parts << QStringLiteral("★");
    if (!endereco.logradouro.isEmpty())
        parts << endereco.logradouro;
    if (!endereco.bairro.isEmpty())
        parts << QStringLiteral("- ") + endereco.bairro;
    if (!endereco.cidade.isEmpty())
        parts << QStringLiteral("- ") + endereco.cidade;
    if (!endereco.uf.isEmpty())
        parts << QStringLiteral("/ ") + endereco.uf;
    if (!endereco.cep.isEmpty())
        parts << QStringLiteral("- CEP ") + endereco.cep;
    return parts.join(QLatin1Char(' '));
}

QString initials(const QString &nome)
{
    const QStringList words = nome.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        letters += words.at(i).left(1).toUpper();
    return letters;
}

QString chooseImageFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QObject::tr("Selecionar imagem"), QString(),
                                        QObject::tr("Imagens (*.png *.jpg *.jpeg *.webp *.gif)"));
}
} // namespace

NovoPedidoPage::NovoPedidoPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), QStringLiteral("Novo Pedido"), this))
    , m_form(new NovoPedidoForm({services.clienteCache, services.tabelasPreco, services.produtos, services.pedidos},
                                &QDateTime::currentDateTime, this))
    , m_drafts(new PedidoDraftKeeper(*m_form, services.drafts, services.localStore, this))
    , m_confirm([](ClienteTrocaDialog::Kind kind, int count, QWidget *over) {
        ClienteTrocaDialog dialog(kind, count, over);
        return dialog.exec() == QDialog::Accepted;
    })
    , m_chooseFile(&chooseImageFile)
{
    setObjectName(QStringLiteral("novoPedidoPage"));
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

    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(12);
    auto *main = new QVBoxLayout;
    main->setSpacing(12);
    main->addWidget(buildCliente());
    main->addWidget(buildTabelas());
    m_cart = new CartView(*m_form, context.theme, context.toaster, content);
    main->addWidget(m_cart);
    main->addStretch();
    m_columns->addLayout(main, 1);
    m_side = new QWidget(content);
    m_side->setFixedWidth(kSideWidth);
    auto *right = new QVBoxLayout(m_side);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(12);
    right->addWidget(buildPrazos());
    right->addWidget(buildEntrega());
    right->addWidget(buildPagamento());
    right->addStretch();
    m_columns->addWidget(m_side, 0, Qt::AlignTop);
    page->addLayout(m_columns, 1);
    scroll->setWidget(content);
    m_stack->addWidget(scroll);

    buildShortcuts();
    connect(m_cart, &CartView::photoRequested, this, [this](int row) {
        const QString path = m_chooseFile(this);
        if (!path.isEmpty())
            attachPhoto(m_form->cart().line(row).id, path);
    });
    connect(m_form, &NovoPedidoForm::changed, this, &NovoPedidoPage::refresh);
    connect(m_permissions, &PagePermissions::accessChanged, this, &NovoPedidoPage::applyAccess);
    connect(m_drafts, &PedidoDraftKeeper::changed, this, &NovoPedidoPage::refreshPrompt);
    connect(&context.theme, &Theme::changed, this, &NovoPedidoPage::applyIcons);
    applyIcons();
    applyAccess();
    m_drafts->lookUp();
}

NovoPedidoPage::~NovoPedidoPage()
{
    // Leaving the screen keeps the unfinished order on this machine.
    m_drafts->leave();
}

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
    const bool busy = m_drafts->isLoading() || m_drafts->isRestoring();
    const bool wanted = m_drafts->offer().has_value() || m_drafts->isRestoring();
    if (wanted && !m_prompt) {
        m_prompt = new DraftPromptDialog(this);
        m_prompt->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_prompt, &DraftPromptDialog::restoreRequested, this, [this] { m_drafts->restore(); });
        connect(m_prompt, &DraftPromptDialog::declineRequested, this, [this] { m_drafts->decline(); });
        // Closing the prompt otherwise answers "Não".
        connect(m_prompt, &QDialog::rejected, this, [this] {
            if (m_drafts->offer() && !m_drafts->isRestoring())
                m_drafts->decline();
        });
        m_prompt->open();
    }
    if (m_prompt) {
        m_prompt->setBusy(m_drafts->isLoading(), m_drafts->isRestoring());
        if (!wanted && !busy)
            m_prompt->accept();
    }
}

QWidget *NovoPedidoPage::buildHeader()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(this, {}, body);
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
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_drafts->forget(false);
        m_form->clear();
        m_picker->setSelection({}, {});
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    return frame;
}

QWidget *NovoPedidoPage::buildCliente()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(this, tr("Dados do Cliente"), body);
    auto *row = new QHBoxLayout;
    m_picker = new SearchSelect(
        m_context.theme,
        [clientes = &m_services.clientes](QString text) -> QCoro::Task<SelectOptions> {
            const QList<ItemFiltro> rows =
                co_await clientes->queryForFilter(text, 1, 30, QStringLiteral("description asc"));
            SelectOptions options;
            for (const ItemFiltro &item : rows) {
                if (!item.recordId && item.code.isEmpty())
                    continue;
                options.append({item.value(), item.description, {}, optionDetails(item)});
            }
            co_return options;
        },
        frame);
    m_picker->setPlaceholder(tr("Buscar cliente por nome, CPF ou telefone..."));
    m_picker->setSearchPlaceholder(tr("Buscar por nome, código ou documento..."));
    row->addWidget(m_picker, 1);
    m_novoCliente = new QToolButton(frame);
    m_novoCliente->setIcon(SvgIcons::icon(QStringLiteral("user-plus"), m_context.theme.color(QStringLiteral("primary")), 18));
    m_novoCliente->setToolTip(tr("Novo cliente"));
    m_novoCliente->setAccessibleName(tr("Novo cliente"));
    m_novoCliente->setMinimumSize(36, 36);
    row->addWidget(m_novoCliente);
    body->addLayout(row);

    m_strip = new QFrame(frame);
    m_strip->setObjectName(QStringLiteral("clienteStrip"));
    m_strip->setStyleSheet(QStringLiteral("QFrame#clienteStrip { background: rgba(59,130,246,0.08); border-radius: 8px; }"));
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(10, 8, 10, 8);
    m_badge = new QLabel(m_strip);
    m_badge->setFixedSize(40, 40);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("border-radius: 20px; color: white; font-weight: 700; background: %1;")
                               .arg(m_context.theme.color(QStringLiteral("primary")).name()));
    strip->addWidget(m_badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_nome = new QLabel(m_strip);
    m_nome->setObjectName(QStringLiteral("clienteNome"));
    m_nome->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_contato = new QLabel(m_strip);
    m_contato->setObjectName(QStringLiteral("hint"));
    m_precos = new QLabel(m_strip);
    m_precos->setObjectName(QStringLiteral("clientePrecos"));
    texts->addWidget(m_nome);
    texts->addWidget(m_contato);
    texts->addWidget(m_precos);
    strip->addLayout(texts, 1);
    auto *remove = new QToolButton(m_strip);
    remove->setIcon(SvgIcons::icon(QStringLiteral("x"), m_context.theme.color(QStringLiteral("muted-foreground")), 16));
    remove->setToolTip(tr("Remover cliente"));
    remove->setAccessibleName(tr("Remover cliente"));
    remove->setAutoRaise(true);
    strip->addWidget(remove, 0, Qt::AlignTop);
    body->addWidget(m_strip);

    connect(m_picker, &SearchSelect::picked, this, [this](const QString &value, const QString &) {
        const bool other = m_form->cliente() && QString::number(m_form->cliente()->codCliente) != value;
        if (other && !m_form->cart().isEmpty() && !confirmEmptying(ClienteTrocaDialog::Kind::Change)) {
            m_picker->setSelection(QString::number(m_form->cliente()->codCliente), m_form->cliente()->nome);
            return;
        }
        m_form->cart().clear();
        m_form->search().clear();
        pickCliente(value.toInt());
    });
    connect(m_picker, &SearchSelect::cleared, this, &NovoPedidoPage::removeCliente);
    connect(m_picker, &SearchSelect::createRequested, this,
            [this](const QString &text) { openEditor(false, 1, text); });
    connect(remove, &QToolButton::clicked, this, &NovoPedidoPage::removeCliente);
    connect(m_novoCliente, &QToolButton::clicked, this, [this] { openEditor(false, 1, {}); });
    return frame;
}

QWidget *NovoPedidoPage::buildTabelas()
{
    QVBoxLayout *body = nullptr;
    m_tabelasCard = card(this, {}, body);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(tr("Tabela de Preços"), m_tabelasCard);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    m_tabelasLoading = new QLabel(tr("Carregando..."), m_tabelasCard);
    m_tabelasLoading->setObjectName(QStringLiteral("hint"));
    head->addWidget(title);
    head->addStretch();
    head->addWidget(m_tabelasLoading);
    body->addLayout(head);
    m_tabelasRows = new QVBoxLayout;
    body->addLayout(m_tabelasRows);
    m_tabelasGroup = new QButtonGroup(m_tabelasCard);
    connect(m_tabelasGroup, &QButtonGroup::idClicked, this, [this](int cod) { m_form->chooseTabela(cod); });
    return m_tabelasCard;
}

QWidget *NovoPedidoPage::buildPrazos()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(this, tr("Prazos"), body);
    body->addWidget(fieldLabel(tr("Data de emissão"), frame));
    m_emissao = new QLineEdit(frame);
    m_emissao->setReadOnly(true);
    m_emissao->setEnabled(false);
    m_emissao->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_form->emissao(), QLocale::ShortFormat));
    body->addWidget(m_emissao);
    body->addWidget(fieldLabel(tr("Data de entrega (prazo)"), frame));
    m_prazo = new DatePickerField(frame);
    m_prazo->setPlaceholder(tr("Selecione"));
    m_prazo->setDate(m_form->prazo());
    body->addWidget(m_prazo);
    connect(m_prazo, &DatePickerField::dateChosen, m_form, &NovoPedidoForm::setPrazo);
    return frame;
}

QWidget *NovoPedidoPage::buildEntrega()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(this, tr("Forma de Entrega"), body);
    auto *toggles = new QHBoxLayout;
    m_retirada = new QPushButton(tr("Retirada"), frame);
    m_entrega = new QPushButton(tr("Entrega"), frame);
    for (QPushButton *toggle : {m_retirada, m_entrega}) {
        toggle->setCheckable(true);
        toggle->setMinimumHeight(36);
        toggles->addWidget(toggle);
    }
    body->addLayout(toggles);
    m_enderecoBox = new QWidget(frame);
    auto *box = new QVBoxLayout(m_enderecoBox);
    box->setContentsMargins(0, 4, 0, 0);
    box->addWidget(fieldLabel(tr("Endereço de entrega"), m_enderecoBox));
    m_endereco = new CustomSelect(m_context.theme, m_enderecoBox);
    m_endereco->setObjectName(QStringLiteral("customSelect"));
    m_endereco->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->addWidget(m_endereco);
    auto *buttons = new QHBoxLayout;
    m_enderecos = new QPushButton(tr("Endereços"), m_enderecoBox);
    m_enderecos->setToolTip(tr("Adicionar/editar endereços"));
    m_editarCliente = new QPushButton(tr("Cliente"), m_enderecoBox);
    m_editarCliente->setToolTip(tr("Editar cliente"));
    buttons->addWidget(m_enderecos);
    buttons->addWidget(m_editarCliente);
    box->addLayout(buttons);
    body->addWidget(m_enderecoBox);
    connect(m_retirada, &QPushButton::clicked, this, [this] { m_form->setFormaEntrega(QStringLiteral("R")); });
    connect(m_entrega, &QPushButton::clicked, this, [this] { m_form->setFormaEntrega(QStringLiteral("E")); });
    connect(m_endereco, &CustomSelect::valueChosen, this, [this](const QString &value) {
        m_form->setCodEndereco(value.isEmpty() ? std::nullopt : std::optional<int>(value.toInt()));
        QTimer::singleShot(kFocusSearchMs, m_cart, &CartView::focusSearch);
    });
    connect(m_enderecos, &QPushButton::clicked, this, [this] { openEditor(true, 2, {}); });
    connect(m_editarCliente, &QPushButton::clicked, this, [this] { openEditor(true, 2, {}); });
    return frame;
}

QWidget *NovoPedidoPage::buildPagamento()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(this, tr("Pagamento"), body);
    body->addWidget(fieldLabel(tr("Status"), frame));
    auto *status = new QLineEdit(tr("Pendente"), frame);
    status->setReadOnly(true);
    status->setEnabled(false);
    body->addWidget(status);
    return frame;
}

void NovoPedidoPage::buildShortcuts()
{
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

void NovoPedidoPage::applyIcons()
{
    // Drawn again in the theme's colours whenever the theme changes.
    const QColor foreground = m_context.theme.color(QStringLiteral("foreground"));
    m_retirada->setIcon(SvgIcons::icon(QStringLiteral("store"), foreground, 16));
    m_entrega->setIcon(SvgIcons::icon(QStringLiteral("truck"), foreground, 16));
    m_enderecos->setIcon(SvgIcons::icon(QStringLiteral("plus"), foreground, 14));
    m_editarCliente->setIcon(SvgIcons::icon(QStringLiteral("pencil"), foreground, 14));
}

void NovoPedidoPage::applyAccess()
{
    const PageAccess &access = m_permissions->access();
    m_stack->setCurrentIndex(access.canView ? 1 : 0);
    m_form->setMayAdd(access.canAdd);
    refresh();
}

QStringList NovoPedidoPage::warnings() const
{
    return m_warnings->isHidden() ? QStringList() : m_form->problems();
}

void NovoPedidoPage::refresh()
{
    const bool mayAdd = m_form->mayAdd();
    const bool saving = m_form->isSaving();
    const bool hasCliente = m_form->cliente().has_value();
    const bool loading = m_form->isClienteLoading();
    m_noAdd->setVisible(!mayAdd);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(m_form->canSave());
    m_save->setText(saving ? tr("Salvando...") : tr("Salvar Pedido"));
    const QStringList problems = m_form->problems();
    m_warnings->setVisible(!m_form->cart().isEmpty() && !problems.isEmpty());
    QStringList lines;
    for (const QString &problem : problems)
        lines << QStringLiteral("⚠ ") + problem;
    m_warningText->setText(lines.join(QLatin1Char('\n')));
    m_picker->setEnabled(mayAdd || hasCliente);
    m_novoCliente->setEnabled(mayAdd);
    if (hasCliente && m_picker->value() != QString::number(m_form->cliente()->codCliente))
        m_picker->setSelection(QString::number(m_form->cliente()->codCliente), m_form->cliente()->nome);
    refreshStrip();
    refreshTabelas();
    refreshEnderecos();
    const bool entrega = m_form->formaEntrega() == u"E";
    m_retirada->setChecked(!entrega);
    m_entrega->setChecked(entrega);
    m_enderecoBox->setVisible(entrega);
    m_enderecos->setEnabled(hasCliente && !loading);
    m_editarCliente->setEnabled(hasCliente && !loading);
    if (m_prazo->date() != m_form->prazo())
        m_prazo->setDate(m_form->prazo());
    m_cart->refreshState();
}

void NovoPedidoPage::refreshStrip()
{
    const std::optional<Cliente> &cliente = m_form->cliente();
    m_strip->setVisible(cliente.has_value());
    if (!cliente)
        return;
    m_badge->setText(initials(cliente->nome));
    m_nome->setText(cliente->nome);
    QString contato = !cliente->celular.isEmpty()    ? cliente->celular
                      : !cliente->telefone.isEmpty() ? cliente->telefone
                                                     : QStringLiteral("—");
    if (!cliente->email.isEmpty())
        contato += QStringLiteral(" • ") + cliente->email;
    m_contato->setText(contato);
    if (m_form->isTabelaLoading() || m_form->isClienteLoading())
        m_precos->setText(tr("Carregando tabela de preços..."));
    else if (m_form->tabela())
        m_precos->setText(tr("📋 Tabela: ") + m_form->tabela()->desTabelacao);
    else
        m_precos->setText(tr("Usando preços padrão"));
}

void NovoPedidoPage::refreshTabelas()
{
    const QList<ClienteTabelacao> &tabelas = m_form->tabelas();
    m_tabelasCard->setVisible(!tabelas.isEmpty());
    m_tabelasLoading->setVisible(m_form->isTabelaLoading());
    QList<int> codes;
    for (const ClienteTabelacao &tabela : tabelas)
        codes << tabela.codTabelacao;
    if (codes != m_tabelasShown) {
        // The customer's tables changed: a new customer, so the rows are drawn again.
        m_tabelasShown = codes;
        for (QAbstractButton *button : m_tabelasGroup->buttons()) {
            m_tabelasGroup->removeButton(button);
        }
        while (QLayoutItem *item = m_tabelasRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const ClienteTabelacao &tabela : tabelas) {
            const QString name = tabela.desTabelacao.isEmpty() ? tr("Tabelação #%1").arg(tabela.codTabelacao)
                                                               : tabela.desTabelacao;
            auto *row = new QWidget(m_tabelasCard);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *choice = new QRadioButton(name, row);
            choice->setEnabled(tabelas.size() > 1);
            m_tabelasGroup->addButton(choice, tabela.codTabelacao);
            line->addWidget(choice);
            if (tabela.flgPadrao == u"Y") {
                auto *padrao = new QLabel(tr("padrão"), row);
                padrao->setObjectName(QStringLiteral("hint"));
                line->addWidget(padrao);
            }
            line->addStretch();
            const QString tipo = tabela.flgTipo.toUpper();
            auto *pill = new QLabel(tipo, row);
            const bool credito = tipo == u"C" || tipo == u"CREDITO";
            pill->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 1px 8px; font-size: 11px; "
                                               "font-weight: 600; color: white; background: %1;")
                                    .arg(credito ? QStringLiteral("#2563eb") : QStringLiteral("#6b7280")));
            line->addWidget(pill);
            m_tabelasRows->addWidget(row);
        }
    }
    for (QAbstractButton *button : m_tabelasGroup->buttons()) {
        const int cod = m_tabelasGroup->id(button);
        button->setChecked(m_form->codTabelacao() == cod);
        if (tabelas.size() > 1)
            button->setEnabled(!m_form->isTabelaLoading());
    }
}

void NovoPedidoPage::refreshEnderecos()
{
    const bool hasCliente = m_form->cliente().has_value();
    SelectOptions options;
    options.append({QString(), !hasCliente                     ? tr("Selecione cliente primeiro")
                               : m_form->enderecos().isEmpty() ? tr("Sem endereços")
                                                               : tr("Selecione...")});
    for (const Endereco &endereco : m_form->enderecos())
        options.append({QString::number(endereco.codEndereco), enderecoLabel(endereco)});
    if (options != m_endereco->options())
        m_endereco->setOptions(options);
    const QString value = m_form->codEndereco() ? QString::number(*m_form->codEndereco()) : QString();
    if (m_endereco->value() != value)
        m_endereco->setValue(value);
    m_endereco->setEnabled(hasCliente && !m_form->enderecos().isEmpty() && !m_form->isClienteLoading());
}

QCoro::Task<> NovoPedidoPage::pickCliente(int codCliente)
{
    QPointer<NovoPedidoPage> self(this);
    const bool loaded = co_await m_form->loadCliente(codCliente);
    if (!self)
        co_return;
    if (!loaded) {
        if (!m_form->isClienteLoading() && !m_form->cliente()) {
            m_picker->setSelection({}, {});
            m_context.toaster.error(tr("Não foi possível carregar os dados do cliente."));
        }
        co_return;
    }
    QTimer::singleShot(kFocusSearchMs, m_cart, &CartView::focusSearch);
}

bool NovoPedidoPage::confirmEmptying(ClienteTrocaDialog::Kind kind)
{
    return m_confirm(kind, m_form->cart().rowCount(), this);
}

void NovoPedidoPage::removeCliente()
{
    if (!m_form->cart().isEmpty() && !confirmEmptying(ClienteTrocaDialog::Kind::Removal)) {
        if (m_form->cliente())
            m_picker->setSelection(QString::number(m_form->cliente()->codCliente), m_form->cliente()->nome);
        return;
    }
    m_form->removeCliente();
    m_picker->setSelection({}, {});
}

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
    auto *editor = new ClienteEditorDialog(m_services.clientes, m_services.tabelasPreco, m_services.cep,
                                           m_context.theme, options, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &ClienteEditorDialog::succeeded, this, [this](const QString &text) { m_context.toaster.success(text); });
    connect(editor, &ClienteEditorDialog::failed, this, [this](const QString &text) { m_context.toaster.error(text); });
    connect(editor, &ClienteEditorDialog::saved, this, [this, editor](const Cliente &cliente) {
        // The saved customer is read again with its new addresses and tables.
        m_services.clienteCache.drop(cliente.codCliente);
        const bool same = m_form->cliente() && m_form->cliente()->codCliente == cliente.codCliente;
        if (same || m_form->cart().isEmpty() || confirmEmptying(ClienteTrocaDialog::Kind::Change)) {
            if (!same) {
                m_form->cart().clear();
                m_form->search().clear();
            }
            m_picker->setSelection(QString::number(cliente.codCliente), cliente.nome);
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
    try {
        const Pedido pedido = co_await m_form->save();
        if (!self)
            co_return;
        m_drafts->forget(true);
        m_picker->setSelection({}, {});
        showRegistered(pedido);
    } catch (const ApiError &error) {
        if (self)
            m_context.toaster.error(error.message());
    }
}

void NovoPedidoPage::showRegistered(const Pedido &pedido)
{
    if (m_registered)
        m_registered->close();
    m_registered = new PedidoRegistradoModal(pedido, m_context.theme, this);
    connect(m_registered, &PedidoRegistradoModal::cobrarRequested, this, &NovoPedidoPage::openCobranca);
    connect(m_registered, &PedidoRegistradoModal::etiquetasRequested, this, &NovoPedidoPage::openEtiquetas);
    m_registered->open();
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

void NovoPedidoPage::openCobranca(const Pedido &pedido)
{
    CobrancaModal::Options options{{pedido.rol, pedido.valorTotal, std::nullopt, pedido.nomeCliente,
                                    pedido.codCliente > 0 ? std::optional(pedido.codCliente) : std::nullopt,
                                    std::nullopt},
                                   {},
                                   {}};
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_context.theme, options,
                                    CobrancaModal::hostFor(this));
    connect(modal, &CobrancaModal::pagamentoAprovado, this,
            [this] { m_context.toaster.success(tr("Pagamento registrado com sucesso!")); });
    modal->open();
}

QCoro::Task<> NovoPedidoPage::attachPhoto(QString lineId, QString path)
{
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
    if (!type.startsWith(QLatin1String("image/")) || type.contains(QLatin1String("svg"))
        || QFileInfo(path).size() > kMaxPhotoBytes || !file.open(QIODevice::ReadOnly)) {
        m_context.toaster.error(tr("Erro ao enviar imagem"));
        co_return;
    }
    UploadFile upload{file.readAll(), QFileInfo(path).fileName(), type};
    file.close();
    QPointer<NovoPedidoPage> self(this);
    Toaster &toaster = m_context.toaster;
    const QString sending = toaster.info(tr("Enviando imagem..."));
    QString url;
    try {
        url = co_await m_services.storage.uploadImage(std::move(upload));
    } catch (const ApiError &error) {
        qWarning().noquote() << "Erro ao enviar imagem:" << error.message();
    }
    toaster.removeToast(sending);
    if (url.isEmpty()) {
        toaster.error(tr("Erro ao enviar imagem"));
        co_return;
    }
    toaster.success(tr("Imagem enviada!"));
    if (!self)
        co_return;
    const int row = rowOf(lineId);
    if (row >= 0)
        m_form->cart().setFoto(row, url);
}
