#include "pages/produtos/ProdutosPage.h"

#include "api/ApiError.h"
#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusFilter.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "components/Toaster.h"
#include "pages/produtos/ProdutoFotoDialog.h"
#include "services/ProdutoService.h"
#include "session/PagePermissions.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kActive = QStringLiteral("isActive");

QString priceText(const QJsonValue &value)
{
    if (!value.isDouble())
        return QStringLiteral("R$ ");
    // Users read the amount as everywhere else, after an ordinary blank.
    QString text = Money::fromJson(value).toString();
    return text.replace(QChar(0x00a0), u' ');
}

QString choosePictureFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QObject::tr("Selecionar imagem"), QString(),
                                        QObject::tr("Imagens (*.png *.jpg *.jpeg *.webp *.gif)"));
}
} // namespace

ProdutosPage::ProdutosPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_state(context.listState)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), QStringLiteral("Produtos"), this))
    , m_query(new CacheQuery(services.cache, this))
    , m_chooser(choosePictureFile)
{
    setObjectName(QStringLiteral("produtosPage"));
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("codProduto"));
    connect(m_list, &ListScreen::listShown, this, [this] {
        const PagedResult<QJsonObject> page = PagedResults::fromJson(m_query->data());
        bool hasPicture = false;
        for (const QJsonObject &produto : page.items)
            hasPicture = hasPicture || !produto.value(QStringLiteral("urlImagem")).toString().isEmpty();
        if (hasPicture != m_pageHasPicture) {
            m_pageHasPicture = hasPicture;
            m_grid->setActions(rowActions(m_permissions->access()));
        }
    });
    connect(&m_state, &ListState::changed, this, &ProdutosPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &ProdutosPage::applyAccess);
    applyAccess();
    reload();
}

ProdutosPage::~ProdutosPage() = default;

void ProdutosPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
}

void ProdutosPage::buildGrid()
{
    m_grid = new DataGrid(m_context.theme, this);
    m_grid->setTitle(tr("Lista de Produtos"));
    m_grid->setDescription(tr("Gerencie os produtos do sistema."));
    m_grid->setLoadingMessage(tr("Carregando produtos..."));
    m_grid->setEmptyMessage(tr("Nenhum produto encontrado"));
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setColumns({
        {.id = QStringLiteral("codProduto"),
         .header = tr("Código"),
         .accessorKey = QStringLiteral("codProduto"),
         .sortable = true,
         .width = 90},
        {.id = QStringLiteral("desProduto"),
         .header = tr("Descrição"),
         .accessorKey = QStringLiteral("desProduto"),
         .sortable = true},
        {.id = QStringLiteral("precoPadrao"),
         .header = tr("Preço Padrão"),
         .accessorKey = QStringLiteral("precoPadrao"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(priceText(value)); },
         .sortable = true,
         .width = 150},
        {.id = kActive,
         .header = tr("Status"),
         .accessorKey = kActive,
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant::fromValue(StatusTags::activeStatus(value)); },
         .sortable = true,
         .width = 120},
    });
}

QList<DataGridAction> ProdutosPage::rowActions(const PageAccess &access)
{
    QList<DataGridAction> actions;
    if (m_pageHasPicture)
        actions.append({.id = QStringLiteral("foto"),
                        .icon = QStringLiteral("eye"),
                        .tooltip = tr("Ver foto do produto"),
                        .onClick =
                            [this](const QJsonObject &record) {
                                if (!record.value(QStringLiteral("urlImagem")).toString().isEmpty())
                                    openFoto(record);
                            },
                        .disabled =
                            [](const QJsonObject &record) {
                                return record.value(QStringLiteral("urlImagem")).toString().isEmpty();
                            }});
    if (access.canEdit)
        actions.append({.id = QStringLiteral("edit"),
                        .icon = QStringLiteral("pencil"),
                        .tooltip = tr("Editar Produto"),
                        .onClick = [this](const QJsonObject &record) { openEditor(record); }});
    if (access.canDelete)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = tr("Excluir produto"),
                        .onClick = [this](const QJsonObject &record) { confirmDelete(record); },
                        .color = QStringLiteral("destructive")});
    return actions;
}

ListShortcutKeys::Handlers ProdutosPage::keyHandlers(const PageAccess &access)
{
    ListShortcutKeys::Handlers handlers;
    handlers.setFocusedIndex = [this](int index) { m_grid->setFocusedIndex(index); };
    if (access.canEdit) {
        handlers.onEnter = [this](int index) { openEditor(m_grid->recordAt(index)); };
        handlers.onEdit = handlers.onEnter;
    }
    if (access.canAdd)
        handlers.onNew = [this] { openEditor({}); };
    if (access.canDelete)
        handlers.onDelete = [this](int index) { deleteAndReport(m_grid->recordAt(index)); };
    return handlers;
}

QWidget *ProdutosPage::buildToolbar()
{
    auto *toolbar = new QWidget;
    auto *layout = new QVBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchProdutos"));
    m_search->setPlaceholderText(tr("Buscar produto por código ou descrição..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });
    first->addWidget(m_search, 1);
    m_add = new QPushButton(tr("Adicionar"), toolbar);
    m_add->setObjectName(QStringLiteral("addProduto"));
    m_add->setProperty("variant", QStringLiteral("primary"));
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor({}); });
    first->addWidget(m_add);
    layout->addLayout(first);

    auto *second = new QHBoxLayout;
    m_status = StatusFilter::create(m_context.theme, tr("Status"), {}, {}, toolbar);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setValue(m_state.filters().value(kActive));
    connect(m_status, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(kActive, value); });
    second->addWidget(m_status);
    second->addStretch();
    layout->addLayout(second);
    return toolbar;
}

void ProdutosPage::reload()
{
    ListQuery query;
    query.pageNum = m_state.pageNum();
    query.itemsPerPage = m_state.itemsPerPage();
    query.defFilter = m_state.search();
    query.newOrderBy = m_state.orderBy();
    if (const QString active = m_state.filters().value(kActive); !active.isEmpty())
        query.filters = {{kActive, active}};
    m_grid->setFilters(m_state.filters());
    m_query->setKey(ProdutoService::listKey(query), m_services.produtos.listFetcher(query));
}

void ProdutosPage::openEditor(const QJsonObject &produto)
{
    std::optional<Produto> editing;
    if (!produto.isEmpty())
        editing = Produto::fromJson(produto);
    auto *editor = new ProdutoEditorDialog(m_services.produtos, m_services.storage, m_services.pictures, editing,
                                           m_chooser, this);
    connect(editor, &ProdutoEditorDialog::succeeded, &m_context.toaster, &Toaster::success);
    connect(editor, &ProdutoEditorDialog::failed, &m_context.toaster, &Toaster::error);
    m_list->dialogOpened(editor);
    editor->open();
}

void ProdutosPage::openFoto(const QJsonObject &produto)
{
    auto *dialog = new ProdutoFotoDialog(m_services.pictures, produto.value(QStringLiteral("desProduto")).toString(),
                                         produto.value(QStringLiteral("urlImagem")).toString(), this);
    m_list->dialogOpened(dialog);
    dialog->open();
}

void ProdutosPage::confirmDelete(const QJsonObject &produto)
{
    auto *dialog = new DeleteConfirmationDialog(
        produto, [this](const QJsonObject &item) { return deleteProduto(item); },
        {tr("Excluir Produto"), tr("Você está prestes a excluir permanentemente este produto:"),
         produto.value(QStringLiteral("desProduto")).toString()},
        m_context.theme, this);
    dialog->setObjectName(QStringLiteral("deleteProdutoDialog"));
    dialog->confirmButton()->setToolTip(tr("Excluir produto"));
    m_list->dialogOpened(dialog);
    dialog->open();
}

QCoro::Task<> ProdutosPage::deleteProduto(QJsonObject produto)
{
    const int cod = produto.value(QStringLiteral("codProduto")).toInt();
    if (cod <= 0)
        co_return;
    QPointer<Toaster> toaster(&m_context.toaster);
    ProdutoService &produtos = m_services.produtos;
    try {
        co_await produtos.deleteProduto(cod);
    } catch (const ApiError &error) {
        if (toaster)
            toaster->error(error.message().isEmpty() ? tr("Erro ao deletar produto") : error.message());
        throw;
    }
    if (toaster)
        toaster->success(tr("Produto excluído com sucesso"));
}

QCoro::Task<> ProdutosPage::deleteAndReport(QJsonObject produto)
{
    try {
        co_await deleteProduto(std::move(produto));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
}
