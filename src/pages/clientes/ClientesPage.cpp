/*
 * Sets up the customers screen by describing it to a RecordList: texts, columns, toolbar filters,
 * server operations and hooks. The RecordList then handles loading, search, deletes and opening
 * dialogs. The page only builds the customer editor and the credit dialog when they are asked for.
 * Both dialogs report their results through the window's Toaster, and a successful top-up
 * refetches the list's query. The page keeps its own copies of the context and services because
 * the hook lambdas capture this and read them long after construction.
 */
#include "pages/clientes/ClientesPage.h"

#include "components/DataGrid.h"
#include "components/ListState.h"
#include "components/OutcomeReporter.h"
#include "components/RecordList.h"
#include "components/StatusTags.h"
#include "components/Toaster.h"
#include "features/clienteEditor/ClienteEditorDialog.h"
#include "pages/clientes/SaldoDialog.h"
#include "services/ClienteService.h"

namespace {
const QString kScreen = QStringLiteral("Clientes");

// Builds a filter option for a customer-type code; clienteTypeLabel supplies the text for both of
// its label fields.
SelectOption typeOption(const QString &code)
{
    return {code, clienteTypeLabel(code), {}, clienteTypeLabel(code)};
}
} // namespace

ClientesPage::ClientesPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
{
    setObjectName(QStringLiteral("clientesPage"));
    RecordList::Setup setup{
        .module = QStringLiteral("Wash"),
        .page = kScreen,
        .texts = {.title = tr("Lista de Clientes"),
                  .description = tr("Gerencie os clientes do sistema."),
                  .loading = tr("Carregando clientes..."),
                  .empty = tr("Nenhum cliente encontrado"),
                  .edit = tr("Editar cliente"),
                  .remove = tr("Excluir cliente"),
                  .deleteTitle = tr("Excluir Cliente"),
                  .deleteDescription = tr("Você está prestes a excluir permanentemente este cliente:"),
                  .deleted = tr("Cliente excluído com sucesso"),
                  .deleteFailed = tr("Erro ao deletar cliente")},
        .columns = {RecordList::nameColumn(QStringLiteral("nome"), tr("Nome")),
                    RecordList::nameColumn(QStringLiteral("email"), tr("E-mail")),
                    RecordList::column(QStringLiteral("celular"), tr("Celular"), 150),
                    {.id = QStringLiteral("flgTipoCliente"),
                     .header = tr("Tipo"),
                     .accessorKey = QStringLiteral("flgTipoCliente"),
                     .cell =
                         [](const QJsonValue &value, const QJsonObject &) {
                             // The Tipo cell shows a client-type tag built from the raw
                             // flgTipoCliente string, instead of the string itself.
                             return QVariant::fromValue(StatusTags::clientType(value.toString()));
                         },
                     .sortable = true,
                     .width = 150},
                    RecordList::statusColumn(QStringLiteral("isActive"), 100)},
        .toolbar = {.arrangement = RecordListToolbar::Arrangement::OneRow,
                    .searchName = QStringLiteral("searchClientes"),
                    .searchPlaceholder = tr("Buscar cliente por nome, e-mail ou celular..."),
                    .addName = QStringLiteral("addCliente"),
                    .filters = {{QStringLiteral("type"),
                                 QStringLiteral("tipoFilter"),
                                 tr("Tipo de Cliente"),
                                 {typeOption(QStringLiteral("F")), typeOption(QStringLiteral("J"))}},
                                RecordListToolbar::statusFilter(QStringLiteral("status"))}},
        // The screen's filter names become the server's.
        .operations = RecordList::operationsOf(services.clientes, QStringLiteral("codCliente"),
                                               &ClienteService::deleteCliente,
                                               [](const ListState &state) {
                                                   // The list's current state becomes the query. Only
                                                   // its filter names are then rewritten by
                                                   // ClienteService::serverFilters before the request
                                                   // goes out.
                                                   ListQuery query = state.toQuery();
                                                   query.filters = ClienteService::serverFilters(query.filters);
                                                   return query;
                                               }),
        .hooks = {.editor = [this](const QJsonObject &record) -> QDialog * {
                      ClienteEditorDialog::Options options;
                      options.cliente = RecordList::editing<Cliente>(record);
                      // A save that answers after the editor or the screen closed still tells.
                      options.reporter = OutcomeReporter(m_context.toaster);
                      // The editor is parented to the page. Its succeeded, failed and waiting
                      // signals go straight to the window's toasts, which outlive the page.
                      auto *editor = new ClienteEditorDialog(m_services.clientes, m_services.tabelasPreco,
                                                             m_services.cep, m_context.theme, options, this);
                      connect(editor, &ClienteEditorDialog::succeeded, &m_context.toaster, &Toaster::success);
                      connect(editor, &ClienteEditorDialog::failed, &m_context.toaster, &Toaster::error);
                      connect(editor, &ClienteEditorDialog::waiting, &m_context.toaster, &Toaster::info);
                      return editor;
                  },
                  .itemName = [](const QJsonObject &record) { return record.value(QStringLiteral("nome")).toString(); },
                  .actionsAfter = [this](const PageAccess &) { return saldoAction(); }},
        .deleteDialogName = QStringLiteral("deleteClienteDialog"),
        .deleteKey = RecordList::DeleteKey::DeletesAtOnce,
        .localSort = true};
    // The list gets the theme, toaster, list state, cache and auth, and takes the setup by move.
    // m_list is set before start(), so the hooks that later reach m_list find it.
    m_list = new RecordList(this, {context.theme, context.toaster, context.listState, services.cache, context.auth},
                            std::move(setup));
    m_list->start();
}

ClientesPage::~ClientesPage() = default;

// Forwards to the RecordList, which owns the grid. openEditor below likewise lets the list run the
// editor hook above.
DataGrid *ClientesPage::grid() const
{
    return m_list->grid();
}

void ClientesPage::openEditor(const QJsonObject &cliente)
{
    m_list->openEditor(cliente);
}

QList<DataGridAction> ClientesPage::saldoAction()
{
    // A single action with the id "saldo" and a green wallet icon. Clicking it opens the credit
    // dialog for that row.
    return {{.id = QStringLiteral("saldo"),
             .icon = QStringLiteral("wallet"),
             .tooltip = tr("Adicionar Saldo"),
             .onClick = [this](const QJsonObject &record) { openSaldo(record); },
             .color = QStringLiteral("#16a34a")}};
}

void ClientesPage::openSaldo(const QJsonObject &cliente)
{
    // codCliente and nome are read from the row. A missing codCliente becomes 0 through toInt.
    auto *dialog = new SaldoDialog(m_services.pagamentos, m_context.theme,
                                   cliente.value(QStringLiteral("codCliente")).toInt(),
                                   cliente.value(QStringLiteral("nome")).toString(), this);
    // The reporter lets the dialog still report an outcome through the toaster after the dialog
    // itself has been deleted.
    dialog->setReporter(OutcomeReporter(m_context.toaster));
    // On success the page toasts and refetches the list's query, so the grid reloads from the
    // server.
    connect(dialog, &SaldoDialog::added, this, [this] {
        m_context.toaster.success(tr("Saldo adicionado com sucesso!"));
        m_list->query()->refetch();
    });
    // A top-up that ends badly after the dialog was hidden while running arrives here as a message
    // and becomes an error toast.
    connect(dialog, &SaldoDialog::failedInBackground, &m_context.toaster,
            [this](const QString &message) { m_context.toaster.error(message); });
    // The RecordList shows the dialog. The dialog deletes itself when it closes.
    m_list->open(dialog);
}
