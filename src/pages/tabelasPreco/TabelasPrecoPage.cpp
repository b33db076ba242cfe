/*
 * Builds the price-table list page by describing it to a RecordList: texts, columns, toolbar
 * filters, the delete operation, and hooks for the editor dialog and one extra row action. The
 * constructor hands the whole setup to RecordList and starts it, after which the list drives
 * loading, filtering, editing and deleting. The extra "produtos" action appears only when the page
 * access allows editing. It opens TabelaProdutosDialog for the clicked record and passes
 * m_scheduler as it is at that moment, so setScheduler must be called before the dialog is opened.
 */
#include "pages/tabelasPreco/TabelasPrecoPage.h"

#include "components/FormatCurrency.h"
#include "components/RecordList.h"
#include "components/StatusTags.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "pages/tabelasPreco/TabelaProdutosDialog.h"
#include "services/TabelaPrecoService.h"
#include "session/PagePermissions.h"

#include <QTimer>

namespace {
// One key serves both the status column and the status filter, so both read the same record field.
const QString kActive = QStringLiteral("isActive");
// Shared by the type column and the type filter so both read the field "flgTipo".
const QString kTipo = QStringLiteral("flgTipo");

// Adapts QTimer::singleShot to a std::function so it can be the default scheduler. Passing a
// context object means the callback is dropped if that object is destroyed before the delay ends.
void singleShot(int delayMs, QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(delayMs, context, std::move(callback));
}
} // namespace

TabelasPrecoPage::TabelasPrecoPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_scheduler(singleShot)
{
    setObjectName(QStringLiteral("tabelasPrecoPage"));
    // Designated initializers must follow the member order of RecordList::Setup and its nested
    // structs, or the code does not compile.
    RecordList::Setup setup{
        .module = QStringLiteral("Wash"),
        .page = QStringLiteral("Tabelas de Preço"),
        .texts = {.title = tr("Lista de Tabelações"),
                  .description = tr("Gerencie as tabelações do sistema."),
                  .loading = tr("Carregando tabelações..."),
                  .empty = tr("Nenhuma tabelação encontrada"),
                  .edit = tr("Editar tabelação"),
                  .remove = tr("Excluir tabelação"),
                  .deleteTitle = tr("Excluir Tabelação"),
                  .deleteDescription = tr("Você está prestes a excluir permanentemente esta tabelação:"),
                  .deleteTooltip = tr("Excluir tabelação"),
                  .deleted = tr("Tabela de preço excluída com sucesso"),
                  .deleteFailed = tr("Erro ao deletar tabela de preço")},
        .columns = {RecordList::column(QStringLiteral("codTabelacao"), tr("Código"), 90),
                    RecordList::nameColumn(QStringLiteral("desTabelacao"), tr("Descrição")),
                    {.id = QStringLiteral("precoTotalKg"),
                     .header = tr("Preço Total/Kg"),
                     .accessorKey = QStringLiteral("precoTotalKg"),
                     .cell =
                         [](const QJsonValue &value, const QJsonObject &) {
                             // A value that is not a number, such as null or a missing field,
                             // leaves the cell empty instead of showing a formatted zero.
                             return value.isDouble() ? QVariant(formatCurrency(Money::fromJson(value)))
                                                     : QVariant(QString());
                         },
                     .sortable = true,
                     .width = 130},
                    {.id = kTipo,
                     .header = tr("Tipo"),
                     .accessorKey = kTipo,
                     .cell =
                         [](const QJsonValue &value, const QJsonObject &) {
                             // The raw type code goes to StatusTags, which makes the tag. The
                             // toolbar filter below offers the codes "A" and "C".
                             return QVariant::fromValue(StatusTags::priceTableType(value.toString()));
                         },
                     .sortable = true,
                     .width = 110},
                    {.id = QStringLiteral("observacao"),
                     .header = tr("Observação"),
                     .accessorKey = QStringLiteral("observacao"),
                     .elides = true},
                    RecordList::statusColumn(kActive, 110)},
        .toolbar = {.searchName = QStringLiteral("searchTabelas"),
                    .searchPlaceholder = tr("Buscar tabelação por código ou descrição..."),
                    .addName = QStringLiteral("addTabela"),
                    .filters = {{kTipo,
                                 QStringLiteral("tipoFilter"),
                                 tr("Tipo"),
                                 {{QStringLiteral("A"), tr("Avulso"), {}, tr("Cobrança por peça")},
                                  {QStringLiteral("C"), tr("Crédito"), {}, tr("Modelos com crédito")}}},
                                RecordListToolbar::statusFilter(kActive)}},
        .operations = RecordList::operationsOf(services.tabelasPreco, QStringLiteral("codTabelacao"),
                                               &TabelaPrecoService::deleteTabelaPreco),
        .hooks = {.editor = [this](const QJsonObject &record) -> QDialog * {
                      // Each edit builds a new editor dialog parented to the page. The clicked
                      // record is turned into a Tabelacao through RecordList::editing.
                      return new TabelaPrecoEditorDialog(m_services.tabelasPreco, m_context.theme,
                                                         RecordList::editing<Tabelacao>(record), m_context.toaster,
                                                         this);
                  },
                  .itemName = [](const QJsonObject &record) { return record.value(QStringLiteral("desTabelacao")).toString(); },
                  .actionsAfter = [this](const PageAccess &access) { return produtosAction(access); }},
        .deleteDialogName = QStringLiteral("deleteTabelaDialog")};
    // The list gets the shared theme, toaster, list state, cache and auth from the screen context,
    // and takes the setup by move.
    m_list = new RecordList(this, {context.theme, context.toaster, context.listState, services.cache, context.auth},
                            std::move(setup));
    // Called last, once the list has received its whole setup.
    m_list->start();
}

TabelasPrecoPage::~TabelasPrecoPage() = default;

DataGrid *TabelasPrecoPage::grid() const
{
    // m_list is set in the constructor, so this never dereferences null after construction.
    return m_list->grid();
}

QList<DataGridAction> TabelasPrecoPage::produtosAction(const PageAccess &access)
{
    // Without edit access no action is returned, so the products button is not shown to read-only
    // users.
    if (!access.canEdit)
        return {};
    // The click handler captures the page and passes the clicked row's record to openProdutos.
    return {{.id = QStringLiteral("produtos"),
             .icon = QStringLiteral("link"),
             .tooltip = tr("Alterar produtos"),
             .onClick = [this](const QJsonObject &record) { openProdutos(record); }}};
}

void TabelasPrecoPage::openProdutos(const QJsonObject &tabela)
{
    // The table's code and description come from the record, and a missing "codTabelacao" becomes
    // 0 through toInt. The new dialog is given to the list, which opens it.
    m_list->open(new TabelaProdutosDialog(m_services.tabelasPreco, m_services.produtos, m_context.theme,
                                          m_context.toaster, m_scheduler,
                                          tabela.value(QStringLiteral("codTabelacao")).toInt(),
                                          tabela.value(QStringLiteral("desTabelacao")).toString(), this));
}
