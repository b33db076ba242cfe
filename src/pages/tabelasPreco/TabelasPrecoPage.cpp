#include "pages/tabelasPreco/TabelasPrecoPage.h"

#include "api/ApiError.h"
#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusFilter.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "pages/tabelasPreco/TabelaProdutosDialog.h"
#include "services/TabelaPrecoService.h"
#include "session/PagePermissions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("codTabelacao"));
    connect(&m_state, &ListState::changed, this, &TabelasPrecoPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &TabelasPrecoPage::applyAccess);
    applyAccess();
    reload();
}

TabelasPrecoPage::~TabelasPrecoPage() = default;

void TabelasPrecoPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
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

void TabelasPrecoPage::openEditor(const QJsonObject &tabela)
{
    std::optional<Tabelacao> editing;
    if (!tabela.isEmpty())
        editing = Tabelacao::fromJson(tabela);
    auto *editor = new TabelaPrecoEditorDialog(m_services.tabelasPreco, m_context.theme, editing, this);
    connect(editor, &TabelaPrecoEditorDialog::succeeded, &m_context.toaster, &Toaster::success);
    connect(editor, &TabelaPrecoEditorDialog::failed, &m_context.toaster, &Toaster::error);
    m_list->dialogOpened(editor);
    editor->open();
}

void TabelasPrecoPage::openProdutos(const QJsonObject &tabela)
{
    auto *dialog = new TabelaProdutosDialog(
        m_services.tabelasPreco, m_services.produtos, m_context.theme, m_context.toaster, m_scheduler,
        tabela.value(QStringLiteral("codTabelacao")).toInt(), tabela.value(QStringLiteral("desTabelacao")).toString(),
        this);
    m_list->dialogOpened(dialog);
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
    m_list->dialogOpened(dialog);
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
