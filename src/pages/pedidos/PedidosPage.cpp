#include "pages/pedidos/PedidosPage.h"

#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/FormatCurrency.h"
#include "components/ListScreen.h"
#include "components/OutcomeReporter.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "components/Toaster.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "services/PedidoTexts.h"
#include "services/PedidoCodes.h"
#include "services/PedidoService.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kScreen = QStringLiteral("Pedidos");

QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

int codClienteOf(const QJsonObject &record)
{
    const int own = record.value(QLatin1String("codCliente")).toInt();
    return own > 0
               ? own
               : record.value(QLatin1String("cliente")).toObject().value(QLatin1String("codCliente")).toInt();
}
} // namespace

PedidosPage::PedidosPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_state(context.listState)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), kScreen, this))
    , m_query(new CacheQuery(services.cache, this))
{
    setObjectName(QStringLiteral("pedidosPage"));
    // Built once; a change of access changes what the page offers in place.
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("rol"));
    connect(&m_state, &ListState::changed, this, &PedidosPage::reload);
    connect(this, &PedidosPage::cobrancaRequested, this, &PedidosPage::openCobranca);
    connect(this, &PedidosPage::etiquetasRequested, this, &PedidosPage::openEtiquetas);
    connect(m_permissions, &PagePermissions::accessChanged, this, &PedidosPage::applyAccess);
    applyAccess();
    reload();
}

PedidosPage::~PedidosPage() = default;

void PedidosPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
}

QList<DataGridColumn> PedidosPage::gridColumns()
{
    return {
        {.id = QStringLiteral("rol"),
         .header = tr("ROL"),
         .accessorKey = QStringLiteral("rol"),
         .sortable = true,
         .width = 80},
        {.id = QStringLiteral("nomeCliente"),
         .header = tr("Cliente"),
         .accessorKey = QStringLiteral("nomeCliente"),
         .sortable = true,
         .width = 120},
        {.id = QStringLiteral("valor"),
         .header = tr("Valor"),
         .cell = [](const QJsonValue &, const QJsonObject &record) -> QVariant {
             return formatCurrency(pedidoTotal(record));
         },
         .sortable = true,
         .width = 120},
        {.id = QStringLiteral("dtaEmissao"),
         .header = tr("Data Emissão"),
         .accessorKey = QStringLiteral("dtaEmissao"),
         .cell = [](const QJsonValue &value, const QJsonObject &) -> QVariant {
             return PedidoTexts::date(value.toString());
         },
         .sortable = true},
        {.id = QStringLiteral("dtaPrazo"),
         .header = tr("Data Prazo"),
         .accessorKey = QStringLiteral("dtaPrazo"),
         .cell = [](const QJsonValue &value, const QJsonObject &) -> QVariant {
             const QString date = PedidoTexts::date(value.toString());
             return date.isEmpty() ? QStringLiteral("-") : date;
         },
         .sortable = true},
        {.id = QStringLiteral("flgSituacaoPedido"),
         .header = tr("Status"),
         .accessorKey = QStringLiteral("flgSituacaoPedido"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 return QVariant::fromValue(StatusTags::orderSituation(value.toString()));
             },
         .sortable = true},
        {.id = QStringLiteral("flgSituacaoPagamento"),
         .header = tr("Pagamento"),
         .accessorKey = QStringLiteral("flgSituacaoPagamento"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 return QVariant::fromValue(StatusTags::paymentSituation(value.toString()));
             },
         .sortable = true},
        {.id = QStringLiteral("flgFormaEntrega"),
         .header = tr("Entrega"),
         .accessorKey = QStringLiteral("flgFormaEntrega"),
         .cell = [](const QJsonValue &value, const QJsonObject &) -> QVariant {
             const std::optional<StatusTagSpec> spec = StatusTags::deliveryForm(value.toString());
             return spec ? QVariant::fromValue(*spec) : QVariant(QStringLiteral("—"));
         },
         .sortable = true},
    };
}

void PedidosPage::buildGrid()
{
    m_grid = new DataGrid(m_context.theme, this);
    m_grid->setTitle(tr("Lista de Pedidos"));
    m_grid->setDescription(tr("Gerencie os pedidos do sistema."));
    m_grid->setLoadingMessage(tr("Carregando pedidos..."));
    m_grid->setEmptyMessage(tr("Nenhum pedido encontrado"));
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setColumns(gridColumns());}

QWidget *PedidosPage::buildToolbar()
{
    auto *toolbar = new QWidget;
    auto *layout = new QVBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchPedidos"));
    m_search->setPlaceholderText(tr("Buscar pedido por ROL, cliente ou status..."));
    m_search->addAction(
        SvgIcons::icon(QStringLiteral("search"), m_context.theme.color(QStringLiteral("muted-foreground"))),
        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &value) { m_state.setFilter(ListState::searchKey, value); });
    first->addWidget(m_search, 1);
    m_add = new QPushButton(
        SvgIcons::icon(QStringLiteral("plus"), m_context.theme.color(QStringLiteral("primary-foreground"))),
        tr("Novo Pedido"), toolbar);
    m_add->setObjectName(QStringLiteral("addPedido"));
    m_add->setProperty("variant", QStringLiteral("primary"));
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_context.navigate(QStringLiteral("Novo Pedido")); });
    first->addWidget(m_add);
    layout->addLayout(first);

    auto *second = new QHBoxLayout;
    const auto options = [](const QStringList &codes, QString (*label)(const QString &, const QString &)) {
        SelectOptions list;
        for (const QString &code : codes)
            list.append({code, label(code, {}), {}, label(code, {})});
        return list;
    };
    const std::tuple<const char *, QString, SelectOptions> filters[] = {
        {"situacao", tr("Status do Pedido"),
         options(PedidoCodes::situacaoPedidoCodes(), &PedidoCodes::situacaoPedido)},
        {"situacaoPagamento", tr("Situação do Pagamento"),
         options(PedidoCodes::situacaoPagamentoCodes(), &PedidoCodes::situacaoPagamento)},
        {"formaEntrega", tr("Forma de Entrega"),
         options(PedidoCodes::formaEntregaCodes(), &PedidoCodes::formaEntrega)},
    };
    for (const auto &[key, title, entries] : filters) {
        auto *pills = new TableFilterPills(m_context.theme, title, entries, true, tr("Todos"), toolbar);
        const QString name = QLatin1String(key);
        pills->setObjectName(name + QStringLiteral("Filter"));
        pills->setValue(m_state.filters().value(name));
        connect(pills, &TableFilterPills::valueChosen, this,
                [this, name](const QString &value) { m_state.setFilter(name, value); });
        second->addWidget(pills);
        m_filters.append(pills);
    }
    second->addStretch();
    layout->addLayout(second);
    return toolbar;
}

QList<DataGridAction> PedidosPage::rowActions(const PageAccess &access)
{
    QList<DataGridAction> actions;
    actions.append({.id = QStringLiteral("view"),
                    .icon = QStringLiteral("eye"),
                    .tooltip = tr("Visualizar pedido"),
                    .onClick = [this](const QJsonObject &record) {
                        openDetails(record);
                    }});
    actions.append({.id = QStringLiteral("labels"),
                    .icon = QStringLiteral("tag"),
                    .tooltip = tr("Imprimir etiquetas"),
                    .onClick =
                        [this](const QJsonObject &record) {
                            Q_EMIT etiquetasRequested(record.value(QLatin1String("rol")).toInt());
                        },
                    .color = QStringLiteral("#f97316")});
    if (access.canDelete)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = tr("Excluir pedido"),
                        .onClick =
                            [this](const QJsonObject &record) {
                                auto *dialog = new DeleteConfirmationDialog(
                                    record, [this](const QJsonObject &item) { return deletePedido(item); },
                                    {tr("Excluir Pedido"),
                                     tr("Você está prestes a excluir permanentemente este pedido:"),
                                     tr("Pedido ROL %1").arg(record.value(QLatin1String("rol")).toInt())},
                                    m_context.theme, this);
                                dialog->setObjectName(QStringLiteral("deletePedidoDialog"));
                                m_list->dialogOpened(dialog);
                                dialog->open();
                            },
                        .color = QStringLiteral("destructive")});
    return actions;
}

ListShortcutKeys::Handlers PedidosPage::keyHandlers(const PageAccess &access)
{
    ListShortcutKeys::Handlers handlers;
    handlers.setFocusedIndex = [this](int index) {
        m_grid->setFocusedIndex(index);
    };
    handlers.onEnter = [this](int index) {
        openDetails(m_grid->recordAt(index));
    };
    handlers.onEdit = handlers.onEnter;
    if (access.canAdd)
        handlers.onNew = [this] {
            m_context.navigate(QStringLiteral("Novo Pedido"));
        };
    if (access.canDelete)
        handlers.onDelete = [this](int index) {
            deletePedidoAndReport(m_grid->recordAt(index));
        };
    handlers.onF2 = [this](int index) {
        charge(m_grid->recordAt(index));
    };
    return handlers;
}

void PedidosPage::reload()
{
    const ListQuery query = PedidoService::listQuery(m_state.filters(), m_state.pageNum(),
                                                     m_state.itemsPerPage(), m_state.orderBy());
    m_grid->setFilters(m_state.filters());
    m_query->setKey(PedidoService::listKey(query), m_services.pedidos.listFetcher(query));
}

EtiquetasPedidoModal *PedidosPage::openEtiquetas(int rol)
{
    // One dialog while the page lives, so the label size chosen stays chosen.
    if (!m_etiquetas)
        m_etiquetas = new EtiquetasPedidoModal(m_services.pedidos, m_context.theme, this);
    m_list->dialogOpened(m_etiquetas);
    m_etiquetas->openForRol(rol);
    return m_etiquetas;
}

void PedidosPage::openCobranca(int rol, Money total, const QString &nomeCliente, int codCliente)
{
    CobrancaModal::Options options{{rol, total, std::nullopt, nomeCliente,
                                    codCliente > 0 ? std::optional(codCliente) : std::nullopt, std::nullopt},
                                   {},
                                   {},
                                   OutcomeReporter(m_context.toaster)};
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_context.theme, options,
                                    CobrancaModal::hostFor(this));
    QPointer<CobrancaModal> opened(modal);
    // An approval closes the dialog here, and the list shows the payment.
    connect(modal, &CobrancaModal::pagamentoAprovado, this, [this, opened] {
        m_context.toaster.success(tr("Pagamento registrado com sucesso!"));
        m_services.cache.invalidate(PedidoService::listsKey());
        if (opened)
            opened->reject();
    });
    modal->open();
}

PedidoDetailsDialog *PedidosPage::openDetails(const QJsonObject &pedido)
{
    const int rol = pedido.value(QLatin1String("rol")).toInt();
    if (rol <= 0)
        return nullptr;
    auto *details = new PedidoDetailsDialog({m_services.pedidos, m_services.pagamentos, m_services.clientes,
                                             m_services.empresaConfig, m_context.auth},
                                            m_context.theme, rol, false, this);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->setReporter(OutcomeReporter(m_context.toaster));
    QPointer<Toaster> toaster(&m_context.toaster);
    connect(details, &PedidoDetailsDialog::notify, this,
            [toaster](const QString &kind, const QString &message) {
                if (toaster)
                    toaster->addToast(message, kind);
            });
    // What the user just changed shows in the list at once.
    connect(details, &PedidoDetailsDialog::statusUpdated, m_query, &CacheQuery::refetch);
    m_list->dialogOpened(details);
    details->open();
    details->load();
    return details;
}

QCoro::Task<> PedidosPage::deletePedido(QJsonObject pedido)
{
    const int rol = pedido.value(QLatin1String("rol")).toInt();
    if (rol <= 0)
        co_return;
    // The window's toaster tells the outcome even when the page has gone meanwhile.
    QPointer<Toaster> toaster(&m_context.toaster);
    PedidoService &pedidos = m_services.pedidos;
    try {
        co_await pedidos.deletePedido(rol);
    } catch (const ApiError &error) {
        if (toaster)
            toaster->error(error.message());
        throw;
    }
    if (toaster)
        toaster->success(tr("Pedido excluído com sucesso"));
}

QCoro::Task<> PedidosPage::deletePedidoAndReport(QJsonObject pedido)
{
    try {
        co_await deletePedido(std::move(pedido));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
}

bool PedidosPage::canCharge() const
{
    const QString pagamentos = QStringLiteral("Pagamentos");
    return m_context.auth.canAccessModule(pagamentos) || m_context.auth.hasPermission(pagamentos);
}

void PedidosPage::charge(const QJsonObject &pedido)
{
    if (pedido.isEmpty() || !canCharge())
        return;
    const QString situacao = text(pedido, "flgSituacaoPagamento");
    if (situacao != u"P" && situacao != u"I") {
        m_context.toaster.error(tr("Este pedido já está pago ou cancelado."));
        return;
    }
    Q_EMIT cobrancaRequested(pedido.value(QLatin1String("rol")).toInt(), pedidoTotal(pedido),
                             text(pedido, "nomeCliente"), codClienteOf(pedido));
}
