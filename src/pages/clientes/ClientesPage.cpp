#include "pages/clientes/ClientesPage.h"

#include "components/CustomSelect.h"
#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/FormatCurrency.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusFilter.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "components/Toaster.h"
#include "pages/clientes/SaldoDialog.h"
#include "features/clienteEditor/ClienteEditorDialog.h"
#include "services/ClienteService.h"
#include "session/PagePermissions.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kScreen = QStringLiteral("Clientes");
} // namespace

ClientesPage::ClientesPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_state(context.listState)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), kScreen, this))
    , m_query(new CacheQuery(services.cache, this))
{
    setObjectName(QStringLiteral("clientesPage"));
    // Built once; a change of access changes what the page offers in place.
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("codCliente"));
    connect(&m_state, &ListState::changed, this, &ClientesPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &ClientesPage::applyAccess);
    applyAccess();
    reload();
}

ClientesPage::~ClientesPage() = default;

void ClientesPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
}

void ClientesPage::buildGrid()
{
    Theme &theme = m_context.theme;
    m_grid = new DataGrid(theme, this);
    m_grid->setTitle(tr("Lista de Clientes"));
    m_grid->setDescription(tr("Gerencie os clientes do sistema."));
    m_grid->setLoadingMessage(tr("Carregando clientes..."));
    m_grid->setEmptyMessage(tr("Nenhum cliente encontrado"));
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setColumns({
        {.id = QStringLiteral("nome"),
         .header = tr("Nome"),
         .accessorKey = QStringLiteral("nome"),
         .sortable = true},
        {.id = QStringLiteral("email"),
         .header = tr("E-mail"),
         .accessorKey = QStringLiteral("email"),
         .sortable = true},
        {.id = QStringLiteral("celular"),
         .header = tr("Celular"),
         .accessorKey = QStringLiteral("celular"),
         .sortable = true,
         .width = 150},
        {.id = QStringLiteral("flgTipoCliente"),
         .header = tr("Tipo"),
         .accessorKey = QStringLiteral("flgTipoCliente"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 return QVariant::fromValue(StatusTags::clientType(value.toString()));
             },
         .sortable = true,
         .width = 150},
        {.id = QStringLiteral("isActive"),
         .header = tr("Status"),
         .accessorKey = QStringLiteral("isActive"),
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant::fromValue(StatusTags::activeStatus(value)); },
         .sortable = true,
         .width = 100},
    });
}

QList<DataGridAction> ClientesPage::rowActions(const PageAccess &access)
{
    QList<DataGridAction> actions;
    if (access.canEdit)
        actions.append({.id = QStringLiteral("edit"),
                        .icon = QStringLiteral("pencil"),
                        .tooltip = tr("Editar cliente"),
                        .onClick = [this](const QJsonObject &record) {
                            openEditor(record);
                        }});
    if (access.canDelete)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = tr("Excluir cliente"),
                        .onClick =
                            [this](const QJsonObject &record) {
                                auto *dialog = new DeleteConfirmationDialog(
                                    record, [this](const QJsonObject &item) { return deleteCliente(item); },
                                    {tr("Excluir Cliente"),
                                     tr("Você está prestes a excluir permanentemente este cliente:"),
                                     record.value(QStringLiteral("nome")).toString()},
                                    m_context.theme, this);
                                dialog->setObjectName(QStringLiteral("deleteClienteDialog"));
                                m_list->dialogOpened(dialog);
                                dialog->open();
                            },
                        .color = QStringLiteral("destructive")});
    actions.append({.id = QStringLiteral("saldo"),
                    .icon = QStringLiteral("wallet"),
                    .tooltip = tr("Adicionar Saldo"),
                    .onClick = [this](const QJsonObject &record) { openSaldo(record); },
                    .color = QStringLiteral("#16a34a")});
    return actions;
}

ListShortcutKeys::Handlers ClientesPage::keyHandlers(const PageAccess &access)
{
    ListShortcutKeys::Handlers handlers;
    handlers.setFocusedIndex = [this](int index) {
        m_grid->setFocusedIndex(index);
    };
    if (access.canEdit) {
        handlers.onEnter = [this](int index) {
            openEditor(m_grid->recordAt(index));
        };
        handlers.onEdit = handlers.onEnter;
    }
    if (access.canAdd)
        handlers.onNew = [this] {
            openEditor({});
        };
    if (access.canDelete)
        handlers.onDelete = [this](int index) {
            deleteClienteAndReport(m_grid->recordAt(index));
        };
    return handlers;
}

QWidget *ClientesPage::buildToolbar()
{
    // One row: the search takes the room left by the two filters and the button.
    auto *toolbar = new QWidget;
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchClientes"));
    m_search->setPlaceholderText(tr("Buscar cliente por nome, e-mail ou celular..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });
    auto *searchBox = new QVBoxLayout;
    auto *searchLabel = new QLabel(tr("Buscar").toUpper(), toolbar);
    searchLabel->setObjectName(QStringLiteral("filterLabel"));
    searchBox->addWidget(searchLabel);
    searchBox->addWidget(m_search);
    searchBox->addStretch();
    layout->addLayout(searchBox, 1);
    // The search field and the button stand as tall as the selects beside them.
    const int controlHeight = CustomSelect(m_context.theme).sizeHint().height();
    m_search->setMinimumHeight(controlHeight);

    m_type = new TableFilterPills(m_context.theme, tr("Tipo de Cliente"),
                                  {{QStringLiteral("F"),
                                    clienteTypeLabel(QStringLiteral("F")),
                                    {},
                                    clienteTypeLabel(QStringLiteral("F"))},
                                   {QStringLiteral("J"),
                                    clienteTypeLabel(QStringLiteral("J")),
                                    {},
                                    clienteTypeLabel(QStringLiteral("J"))}},
                                  true, tr("Todos"), toolbar);
    m_type->setObjectName(QStringLiteral("tipoFilter"));
    m_type->setValue(m_state.filters().value(QStringLiteral("type")));
    connect(m_type, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(QStringLiteral("type"), value); });
    layout->addWidget(m_type, 0, Qt::AlignTop);
    m_status = StatusFilter::create(m_context.theme, tr("Status"), {}, {}, toolbar);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setValue(m_state.filters().value(QStringLiteral("status")));
    connect(m_status, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(QStringLiteral("status"), value); });
    layout->addWidget(m_status, 0, Qt::AlignTop);

    m_add = new QPushButton(tr("Adicionar"), toolbar);
    m_add->setObjectName(QStringLiteral("addCliente"));
    m_add->setProperty("variant", QStringLiteral("primary"));
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor({}); });
    m_add->setMinimumHeight(controlHeight);
    auto *addBox = new QVBoxLayout;
    addBox->addSpacing(searchLabel->sizeHint().height());
    addBox->addWidget(m_add);
    addBox->addStretch();
    layout->addLayout(addBox);
    return toolbar;
}

void ClientesPage::reload()
{
    ListQuery query;
    query.pageNum = m_state.pageNum();
    query.itemsPerPage = m_state.itemsPerPage();
    query.defFilter = m_state.search();
    query.newOrderBy = m_state.orderBy();
    QueryParams screen;
    for (auto it = m_state.filters().cbegin(); it != m_state.filters().cend(); ++it)
        screen.append({it.key(), it.value()});
    query.filters = ClienteService::serverFilters(screen);
    m_grid->setFilters(m_state.filters());
    m_query->setKey(ClienteService::listKey(query), m_services.clientes.listFetcher(query));
}

void ClientesPage::openEditor(const QJsonObject &cliente)
{
    ClienteEditorDialog::Options options;
    if (!cliente.isEmpty())
        options.cliente = Cliente::fromJson(cliente);
    auto *editor = new ClienteEditorDialog(m_services.clientes, m_services.tabelasPreco, m_services.cep,
                                           m_context.theme, options, this);
    connect(editor, &ClienteEditorDialog::succeeded, &m_context.toaster, &Toaster::success);
    connect(editor, &ClienteEditorDialog::failed, &m_context.toaster, &Toaster::error);
    m_list->dialogOpened(editor);
    editor->open();
}

void ClientesPage::openSaldo(const QJsonObject &cliente)
{
    auto *dialog = new SaldoDialog(m_services.pagamentos, m_context.theme,
                                   cliente.value(QStringLiteral("codCliente")).toInt(),
                                   cliente.value(QStringLiteral("nome")).toString(), this);
    connect(dialog, &SaldoDialog::added, this, [this] {
        m_context.toaster.success(tr("Saldo adicionado com sucesso!"));
        m_query->refetch();
    });
    connect(dialog, &SaldoDialog::failedInBackground, &m_context.toaster,
            [this](const QString &message) { m_context.toaster.error(message); });
    m_list->dialogOpened(dialog);
    dialog->open();
}

QCoro::Task<> ClientesPage::deleteCliente(QJsonObject cliente)
{
    const int cod = cliente.value(QStringLiteral("codCliente")).toInt();
    if (cod <= 0)
        co_return;
    // The window's toaster tells the outcome even when the page has gone meanwhile.
    QPointer<Toaster> toaster(&m_context.toaster);
    ClienteService &clientes = m_services.clientes;
    try {
        co_await clientes.deleteCliente(cod);
    } catch (const ApiError &error) {
        if (toaster)
            toaster->error(error.message().isEmpty() ? tr("Erro ao deletar cliente") : error.message());
        throw;
    }
    if (toaster)
        toaster->success(tr("Cliente excluído com sucesso"));
}

QCoro::Task<> ClientesPage::deleteClienteAndReport(QJsonObject cliente)
{
    try {
        co_await deleteCliente(std::move(cliente));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
}
