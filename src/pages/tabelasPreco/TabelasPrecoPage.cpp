#include "pages/tabelasPreco/TabelasPrecoPage.h"

#include "api/ApiError.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListShortcuts.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusFilter.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "components/WithRowIds.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "pages/tabelasPreco/TabelaProdutosDialog.h"
#include "services/TabelaPrecoService.h"
#include "session/PagePermissions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kActive = QStringLiteral("isActive");
const QString kTipo = QStringLiteral("flgTipo");

void singleShot(int delayMs, QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(delayMs, context, std::move(callback));
}
} // namespace

TabelasPrecoPage::TabelasPrecoPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_state(context.listState)
    , m_permissions(
          new PagePermissions(context.auth, QStringLiteral("Wash"), QStringLiteral("Tabelas de Preço"), this))
    , m_query(new CacheQuery(services.cache, this))
    , m_scheduler(singleShot)
{
    setObjectName(QStringLiteral("tabelasPrecoPage"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_notice = new QLabel(tr("Você não tem permissão para visualizar esta página."), this);
    m_notice->setObjectName(QStringLiteral("noPermission"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_notice);
    buildGrid();
    m_stack->addWidget(m_grid);
    connect(m_query, &CacheQuery::changed, this, [this] {
        const PagedResult<QJsonObject> page = PagedResults::fromJson(m_query->data());
        m_grid->setData(withRowIds(page.items, QStringLiteral("codTabelacao")));
        m_grid->setPagination(Pagination{m_query->hasData() ? page.totalRecords : 0, m_state.pageNum(),
                                         m_state.itemsPerPage(), m_query->hasData() ? page.totalPages : 0});
        m_grid->setLoading(m_query->isFetching());
        m_grid->setRefreshing(m_query->isFetching() && m_query->hasData());
        m_grid->setError(m_query->error() ? m_query->error()->message() : QString());
        m_shortcuts->setItemCount(m_grid->model()->recordCount());
    });
    connect(&m_state, &ListState::changed, this, &TabelasPrecoPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &TabelasPrecoPage::applyAccess);
    applyAccess();
    reload();
}

TabelasPrecoPage::~TabelasPrecoPage() = default;

void TabelasPrecoPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_stack->setCurrentWidget(access.canView ? static_cast<QWidget *>(m_grid) : m_notice);
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_shortcuts->setHandlers(keyHandlers(access));
    m_shortcuts->setActive(access.canView && !m_dialog);
}

void TabelasPrecoPage::buildGrid()
{
    m_grid = new DataGrid(m_context.theme, this);
    m_grid->setTitle(tr("Lista de Tabelações"));
    m_grid->setDescription(tr("Gerencie as tabelações do sistema."));
    m_grid->setLoadingMessage(tr("Carregando tabelações..."));
    m_grid->setEmptyMessage(tr("Nenhuma tabelação encontrada"));
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setColumns({
        {.id = QStringLiteral("codTabelacao"),
         .header = tr("Código"),
         .accessorKey = QStringLiteral("codTabelacao"),
         .sortable = true,
         .width = 90},
        {.id = QStringLiteral("desTabelacao"),
         .header = tr("Descrição"),
         .accessorKey = QStringLiteral("desTabelacao"),
         .sortable = true},
        {.id = QStringLiteral("precoTotalKg"),
         .header = tr("Preço Total/Kg"),
         .accessorKey = QStringLiteral("precoTotalKg"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 return value.isDouble() ? QVariant(QString::number(value.toDouble())) : QVariant(QString());
             },
         .sortable = true,
         .width = 130},
        {.id = kTipo,
         .header = tr("Tipo"),
         .accessorKey = kTipo,
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant::fromValue(StatusTags::priceTableType(value.toString())); },
         .sortable = true,
         .width = 110},
        {.id = QStringLiteral("observacao"), .header = tr("Observação"), .accessorKey = QStringLiteral("observacao")},
        {.id = kActive,
         .header = tr("Status"),
         .accessorKey = kActive,
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant::fromValue(StatusTags::activeStatus(value)); },
         .sortable = true,
         .width = 110},
    });
    m_grid->setOnPageChange([this](int page) { m_state.setPageNum(page); });
    m_grid->setOnItemsPerPageChange([this](int size) { m_state.setItemsPerPage(size); });
    m_grid->setOnSortChange(
        [this](const QString &column, Qt::SortOrder order) { m_state.handleSort(column, order); });
    m_grid->setOnRefresh([this] { m_query->refetch(); });
    connect(m_grid, &DataGrid::rowClicked, this, [this](int row) {
        m_grid->setFocusedIndex(row);
        m_shortcuts->setFocusedIndex(row);
    });
    m_shortcuts = new ListShortcuts(this, {});
    m_shortcuts->setFocusedIndex(0);
    m_grid->setFocusedIndex(0);
}

QList<DataGridAction> TabelasPrecoPage::rowActions(const PageAccess &access)
{
    QList<DataGridAction> actions;
    if (access.canEdit)
        actions.append({.id = QStringLiteral("edit"),
                        .icon = QStringLiteral("pencil"),
                        .tooltip = tr("Editar tabelação"),
                        .onClick = [this](const QJsonObject &record) { openEditor(record); }});
    if (access.canDelete)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = tr("Excluir tabelação"),
                        .onClick = [this](const QJsonObject &record) { confirmDelete(record); },
                        .color = QStringLiteral("destructive")});
    if (access.canEdit)
        actions.append({.id = QStringLiteral("produtos"),
                        .icon = QStringLiteral("link"),
                        .tooltip = tr("Alterar produtos"),
                        .onClick = [this](const QJsonObject &record) { openProdutos(record); }});
    return actions;
}

ListShortcutKeys::Handlers TabelasPrecoPage::keyHandlers(const PageAccess &access)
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

QWidget *TabelasPrecoPage::buildToolbar()
{
    auto *toolbar = new QWidget;
    auto *layout = new QVBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchTabelas"));
    m_search->setPlaceholderText(tr("Buscar tabelação por código ou descrição..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });
    first->addWidget(m_search, 1);
    m_add = new QPushButton(tr("Adicionar"), toolbar);
    m_add->setObjectName(QStringLiteral("addTabela"));
    m_add->setProperty("variant", QStringLiteral("primary"));
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor({}); });
    first->addWidget(m_add);
    layout->addLayout(first);

    auto *second = new QHBoxLayout;
    m_type = new TableFilterPills(m_context.theme, tr("Tipo"),
                                  {{QStringLiteral("A"), tr("Avulso"), {}, tr("Cobrança por peça")},
                                   {QStringLiteral("C"), tr("Crédito"), {}, tr("Modelos com crédito")}},
                                  true, tr("Todos"), toolbar);
    m_type->setObjectName(QStringLiteral("tipoFilter"));
    m_type->setValue(m_state.filters().value(kTipo));
    connect(m_type, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(kTipo, value); });
    second->addWidget(m_type);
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

void TabelasPrecoPage::reload()
{
    ListQuery query;
    query.pageNum = m_state.pageNum();
    query.itemsPerPage = m_state.itemsPerPage();
    query.defFilter = m_state.search();
    query.newOrderBy = m_state.orderBy();
    for (const QString &key : {kTipo, kActive}) {
        if (const QString value = m_state.filters().value(key); !value.isEmpty())
            query.filters.append({key, value});
    }
    m_grid->setFilters(m_state.filters());
    m_query->setKey(TabelaPrecoService::listKey(query), m_services.tabelasPreco.listFetcher(query));
}

void TabelasPrecoPage::dialogOpened(QDialog *dialog)
{
    m_dialog = dialog;
    m_shortcuts->setActive(false);
    connect(dialog, &QObject::destroyed, this, [this] { m_shortcuts->setActive(m_permissions->access().canView); });
}

void TabelasPrecoPage::openEditor(const QJsonObject &tabela)
{
    std::optional<Tabelacao> editing;
    if (!tabela.isEmpty())
        editing = Tabelacao::fromJson(tabela);
    auto *editor = new TabelaPrecoEditorDialog(m_services.tabelasPreco, m_context.theme, editing, this);
    connect(editor, &TabelaPrecoEditorDialog::succeeded, &m_context.toaster, &Toaster::success);
    connect(editor, &TabelaPrecoEditorDialog::failed, &m_context.toaster, &Toaster::error);
    dialogOpened(editor);
    editor->open();
}

void TabelasPrecoPage::openProdutos(const QJsonObject &tabela)
{
    auto *dialog = new TabelaProdutosDialog(
        m_services.tabelasPreco, m_services.produtos, m_context.theme, m_context.toaster, m_scheduler,
        tabela.value(QStringLiteral("codTabelacao")).toInt(), tabela.value(QStringLiteral("desTabelacao")).toString(),
        this);
    dialogOpened(dialog);
    dialog->open();
}

void TabelasPrecoPage::confirmDelete(const QJsonObject &tabela)
{
    auto *dialog = new DeleteConfirmationDialog(
        tabela, [this](const QJsonObject &item) { return deleteTabela(item); },
        {tr("Excluir Tabelação"), tr("Você está prestes a excluir permanentemente esta tabelação:"),
         tabela.value(QStringLiteral("desTabelacao")).toString()},
        m_context.theme, this);
    dialog->setObjectName(QStringLiteral("deleteTabelaDialog"));
    dialog->confirmButton()->setToolTip(tr("Excluir tabelação"));
    dialogOpened(dialog);
    dialog->open();
}

QCoro::Task<> TabelasPrecoPage::deleteTabela(QJsonObject tabela)
{
    const int cod = tabela.value(QStringLiteral("codTabelacao")).toInt();
    if (cod <= 0)
        co_return;
    QPointer<Toaster> toaster(&m_context.toaster);
    TabelaPrecoService &tabelas = m_services.tabelasPreco;
    try {
        co_await tabelas.deleteTabelaPreco(cod);
    } catch (const ApiError &error) {
        if (toaster)
            toaster->error(error.message().isEmpty() ? tr("Erro ao deletar tabela de preço") : error.message());
        throw;
    }
    if (toaster)
        toaster->success(tr("Tabela de preço excluída com sucesso"));
}

QCoro::Task<> TabelasPrecoPage::deleteAndReport(QJsonObject tabela)
{
    try {
        co_await deleteTabela(std::move(tabela));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
}
