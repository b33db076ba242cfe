/*
 * Builds the payment-transactions list page. A DataGrid renders the JSON records column by column,
 * and a toolbar holds search, export and two filter pill groups. A ListScreen ties the grid to a
 * CacheQuery and the shared ListState. Each change to the list state or to access calls reload,
 * which turns the state into a ListQuery and sets the cache key and fetcher, or clears the key
 * when viewing is not allowed. A row action or Enter opens a details dialog, which can open the
 * order's details, and exportRows writes the rows the grid holds to a chosen file.
 */
#include "pages/pagamentos/TransacoesPagamentoPage.h"

#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/FormatCurrency.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusTagSpec.h"
#include "components/TableFilterPills.h"
#include "components/Toaster.h"
#include "pages/pagamentos/TransacaoDetalhesDialog.h"
#include "pages/pagamentos/TransacoesExport.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "services/PagamentoService.h"
#include "session/PagePermissions.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The screen name under which PagePermissions looks up this page's access.
const QString kScreen = QStringLiteral("Pagamentos");

QString dayOf(const QJsonValue &value)
{
    // Only a string in ISO form with milliseconds gives a day, shown as the local date; anything
    // else, null included, shows a dash.
    const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                            : QStringLiteral("—");
}

QString orDash(const QJsonValue &value)
{
    // A number is printed as a number and anything else is read as a string, so null, a missing
    // value or an empty string all show a dash.
    const QString text = value.isDouble() ? QString::number(value.toDouble()) : value.toString();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

StatusTagSpec statusDot(const QJsonObject &record)
{
    // The whole record is parsed so the label comes from statusText. The code is compared
    // upper-cased, so "aprovado" matches too; "ESTORNADO" and any other code stay Neutral.
    const TransacaoPagamento transacao = TransacaoPagamento::fromJson(record);
    const QString code = transacao.status.toUpper();
    StatusTagSpec::Variant variant = StatusTagSpec::Variant::Neutral;
    if (code == QLatin1String("PENDENTE"))
        variant = StatusTagSpec::Variant::Warning;
    else if (code == QLatin1String("APROVADO"))
        variant = StatusTagSpec::Variant::Success;
    else if (code == QLatin1String("CANCELADO"))
        variant = StatusTagSpec::Variant::Danger;
    return {transacao.statusText(), variant, {}, true};
}

} // namespace

TransacoesPagamentoPage::TransacoesPagamentoPage(const ScreenContext &context, Services services,
                                                 FileChooser chooseFile, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooser([this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, tr("Exportar Excel"), suggested, tr("Planilha (*.xlsx)"));
    }))
    , m_state(context.listState)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), kScreen, this))
    , m_query(new CacheQuery(services.cache, this))
{
    setObjectName(QStringLiteral("transacoesPage"));
    // buildGrid must run first: it creates m_grid, which the ListScreen needs, and through
    // buildToolbar it creates m_export, which the listShown handler uses.
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("id"));
    // Export is only possible when the list just shown has at least one record.
    connect(m_list, &ListScreen::listShown, this, [this] {
        m_export->setEnabled(m_grid->model()->recordCount() > 0);
    });
    connect(&m_state, &ListState::changed, this, &TransacoesPagamentoPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &TransacoesPagamentoPage::applyAccess);
    // This first call sets the access and runs the first reload.
    applyAccess();
}

TransacoesPagamentoPage::~TransacoesPagamentoPage() = default;

void TransacoesPagamentoPage::applyAccess()
{
    m_list->setAccess(m_permissions->access().canView, keyHandlers());
    reload();
}

void TransacoesPagamentoPage::buildGrid()
{
    m_grid = new DataGrid(m_context.theme, this);
    m_grid->setTitle(tr("Transações de Pagamento"));
    m_grid->setDescription(tr("Histórico de todas as transações financeiras do sistema."));
    m_grid->setLoadingMessage(tr("Carregando transações..."));
    m_grid->setEmptyMessage(tr("Nenhuma transação encontrada"));
    // Sorting is not done on the loaded rows; the chosen order goes into the query as newOrderBy
    // in reload.
    m_grid->setUseLocalSort(false);
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setColumns({
        {.id = QStringLiteral("rol"),
         .header = tr("Pedido"),
         .accessorKey = QStringLiteral("rol"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 // A rol that is missing, not a number, or 0 marks a top-up, shown as an "Recarga"
                 // tag instead of a number.
                 if (!value.isDouble() || value.toInt() == 0)
                     return QVariant::fromValue(
                         StatusTagSpec{tr("Recarga"), StatusTagSpec::Variant::Info, {}, false});
                 return QVariant(QString::number(value.toInt()));
             },
         .sortable = true,
         .width = 70},
        {.id = QStringLiteral("valorPago"),
         .header = tr("Valor"),
         .accessorKey = QStringLiteral("valorPago"),
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant(formatCurrency(Money::fromJson(value))); },
         .sortable = true,
         .width = 96},
        {.id = QStringLiteral("formaPagamento"),
         .header = tr("Forma"),
         .cell =
             [](const QJsonValue &, const QJsonObject &record) {
                 // This column has no accessorKey, so its text comes from the whole record through
                 // formaText.
                 return QVariant(TransacaoPagamento::fromJson(record).formaText());
             },
         .sortable = true,
         .width = 100,
         .elides = true},
        {.id = QStringLiteral("bandeira"),
         .header = tr("Bandeira"),
         .accessorKey = QStringLiteral("bandeira"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(orDash(value)); },
         .sortable = true,
         .width = 90,
         .elides = true},
        {.id = QStringLiteral("parcelas"),
         .header = tr("Parcelas"),
         .accessorKey = QStringLiteral("parcelas"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 // A count above zero is shown with a suffix, e.g. 3 gives "3x"; 0, missing or
                 // negative shows a dash.
                 return QVariant(value.toInt() > 0 ? QStringLiteral("%1x").arg(value.toInt())
                                                   : QStringLiteral("—"));
             },
         .sortable = true,
         .width = 80},
        {.id = QStringLiteral("status"),
         .header = tr("Status"),
         .cell = [](const QJsonValue &,
                    const QJsonObject &record) { return QVariant::fromValue(statusDot(record)); },
         .sortable = true,
         .width = 104},
        {.id = QStringLiteral("dtaTransacao"),
         .header = tr("Data"),
         .accessorKey = QStringLiteral("dtaTransacao"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(dayOf(value)); },
         .sortable = true,
         .width = 100},
        {.id = QStringLiteral("dtaConfirmacao"),
         .header = tr("Confirmação"),
         .accessorKey = QStringLiteral("dtaConfirmacao"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(dayOf(value)); },
         .sortable = true,
         .width = 100},
        {.id = QStringLiteral("nsuTransacao"),
         .header = tr("NSU"),
         .accessorKey = QStringLiteral("nsuTransacao"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(orDash(value)); },
         .width = 70},
        {.id = QStringLiteral("updatedBy"),
         .header = tr("Operador"),
         .accessorKey = QStringLiteral("updatedBy"),
         .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(orDash(value)); },
         .sortable = true,
         .width = 80,
         .elides = true},
    });
    // The single row action, the eye icon, opens the same details dialog as Enter.
    m_grid->setActions({{.id = QStringLiteral("details"),
                         .icon = QStringLiteral("eye"),
                         .tooltip = tr("Ver detalhes da transação"),
                         .onClick = [this](const QJsonObject &record) {
                             openDetails(record);
                         }}});
}

ListShortcutKeys::Handlers TransacoesPagamentoPage::keyHandlers()
{
    ListShortcutKeys::Handlers handlers;
    // The shortcut keys move the grid's focus, and Enter opens the details of the record at the
    // focused index.
    handlers.setFocusedIndex = [this](int index) {
        m_grid->setFocusedIndex(index);
    };
    handlers.onEnter = [this](int index) {
        openDetails(m_grid->recordAt(index));
    };
    return handlers;
}

QWidget *TransacoesPagamentoPage::buildToolbar()
{
    // One row, so that a page of rows fits: search, export, then the two filters.
    auto *toolbar = new QWidget;
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QVBoxLayout;
    auto *searchLabel = new QLabel(tr("Buscar").toUpper(), toolbar);
    searchLabel->setObjectName(QStringLiteral("filterLabel"));
    first->addWidget(searchLabel);
    auto *searchRow = new QHBoxLayout;
    // The field starts from the saved search, and each edit is written to the list state's search
    // filter; reloading follows from the state's changed signal connected in the constructor.
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchTransacoes"));
    m_search->setPlaceholderText(tr("Buscar por GUID, ROL, NSU, valor..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });
    searchRow->addWidget(m_search, 1);
    m_export = new QPushButton(tr("Exportar Excel"), toolbar);
    m_export->setObjectName(QStringLiteral("exportarExcel"));
    // Disabled until listShown reports a list with records.
    m_export->setEnabled(false);
    connect(m_export, &QPushButton::clicked, this, &TransacoesPagamentoPage::exportRows);
    searchRow->addWidget(m_export);
    first->addLayout(searchRow);
    first->addStretch();
    layout->addLayout(first, 1);
    // The filters go into the same row as the search column, keeping the whole toolbar on one
    // line.
    QHBoxLayout *second = layout;
    const auto option = [](const char *code, const QString &label) {
        return SelectOption{QString::fromLatin1(code), label, {}, label};
    };
    m_status =
        new TableFilterPills(m_context.theme, tr("Status"),
                             {option("PENDENTE", tr("Pendente")), option("APROVADO", tr("Aprovado")),
                              option("CANCELADO", tr("Cancelado")), option("ESTORNADO", tr("Estornado"))},
                             true, tr("Todos"), toolbar);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    // Both pill groups start from the filters already in the list state, so the selection matches
    // the query that reload builds.
    m_status->setValue(m_state.filters().value(QStringLiteral("status")));
    connect(m_status, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(QStringLiteral("status"), value); });
    second->addWidget(m_status);
    m_forma = new TableFilterPills(m_context.theme, tr("Forma de Pagamento"),
                                   {option("CREDITO", tr("Crédito")), option("DEBITO", tr("Débito")),
                                    option("PIX", tr("PIX")), option("DINHEIRO", tr("Dinheiro"))},
                                   true, tr("Todos"), toolbar);
    m_forma->setObjectName(QStringLiteral("formaFilter"));
    m_forma->setValue(m_state.filters().value(QStringLiteral("formaPagamento")));
    connect(m_forma, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(QStringLiteral("formaPagamento"), value); });
    second->addWidget(m_forma);
    return toolbar;
}

void TransacoesPagamentoPage::reload()
{
    // Without the right to view, the list is not read at all.
    if (!m_permissions->access().canView) {
        m_query->clearKey();
        return;
    }
    ListQuery query;
    query.pageNum = m_state.pageNum();
    query.itemsPerPage = m_state.itemsPerPage();
    query.defFilter = m_state.search();
    query.newOrderBy = m_state.orderBy();
    // Only these two filter keys reach the query, and only when they have a value.
    for (const QString &key : {QStringLiteral("status"), QStringLiteral("formaPagamento")}) {
        const QString value = m_state.filters().value(key);
        if (!value.isEmpty())
            query.filters.append({key, value});
    }
    // The grid receives the whole filter map, not only the two keys sent in the query.
    m_grid->setFilters(m_state.filters());
    // The cache key is derived from the query, so two equal queries share one cache entry.
    m_query->setKey(PagamentoService::listKey(query), m_services.pagamentos.listFetcher(query));
}

void TransacoesPagamentoPage::openDetails(const QJsonObject &record)
{
    if (record.isEmpty())
        return;
    // The dialog holds a guarded pointer, so openOrder runs only while the page still exists.
    QPointer<TransacoesPagamentoPage> self(this);
    auto *dialog = new TransacaoDetalhesDialog(
        TransacaoPagamento::fromJson(record), m_context.theme,
        [self](int rol) {
            if (self)
                self->openOrder(rol);
        },
        this);
    m_list->dialogOpened(dialog);
    dialog->open();
}

void TransacoesPagamentoPage::openOrder(int rol)
{
    auto *details = new PedidoDetailsDialog({m_services.pedidos, m_services.pagamentos, m_services.clientes,
                                             m_services.empresaConfig, m_context.auth},
                                            m_context.theme, rol, true, this);
    // The order dialog deletes itself on close, like the transaction dialog.
    details->setAttribute(Qt::WA_DeleteOnClose);
    m_list->dialogOpened(details);
    // load runs before open, so the data request starts before the dialog is shown.
    details->load();
    details->open();
}

bool TransacoesPagamentoPage::exportRows()
{
    QList<TransacaoPagamento> rows;
    // Only the records the grid model holds now are exported; nothing new is fetched.
    for (int row = 0; row < m_grid->model()->recordCount(); ++row)
        rows.append(TransacaoPagamento::fromJson(m_grid->recordAt(row)));
    if (rows.isEmpty())
        return false;
    // The suggested name takes today's UTC date in yyyy-MM-dd form, so near midnight it can differ
    // from the local day.
    const QString path = m_chooseFile(TransacoesExport::fileName(QDateTime::currentDateTimeUtc().date()));
    // An empty path means the choice was cancelled: nothing is written and no toast is shown.
    if (path.isEmpty())
        return false;
    // A failed write shows its message as an error toast and returns false.
    if (const std::optional<QString> failure = TransacoesExport::write(path, rows)) {
        m_context.toaster.error(*failure);
        return false;
    }
    m_context.toaster.success(tr("Planilha exportada com sucesso"));
    // true is returned only after the workbook was written.
    return true;
}
