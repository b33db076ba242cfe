/*
 * Builds the orders list page on top of a RecordList, which then drives loading, paging, deleting
 * and opening rows. The constructor gives it the texts, the grid columns, three toolbar filters,
 * the paged query and the hooks. Opening a row or its eye action shows a self-deleting
 * PedidoDetailsDialog. The tag action and charge() only emit etiquetasRequested and
 * cobrancaRequested, which the constructor connects to openEtiquetas and openCobranca. An approved
 * charge invalidates PedidoService's lists and closes the charging dialog.
 */
#include "pages/pedidos/PedidosPage.h"

#include "components/FormatCurrency.h"
#include "components/ListState.h"
#include "components/OutcomeReporter.h"
#include "components/RecordList.h"
#include "components/StatusTags.h"
#include "components/Toaster.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "services/PedidoTexts.h"
#include "services/PedidoCodes.h"
#include "services/PedidoService.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"

namespace {
const QString kScreen = QStringLiteral("Pedidos");

// QJsonValue::toString gives an empty string for a missing key or for a non-string value, so a
// numeric field reads as "".
QString text(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toString();
}

// Takes the record's own client code and falls back to the nested cliente object when it is
// missing or not positive. For example, {"codCliente": 0, "cliente": {"codCliente": 12}} gives 12,
// and with neither present the result is 0.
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
{
    setObjectName(QStringLiteral("pedidosPage"));
    // Turns codes into filter options: the code is the value, and the label function, called with
    // an empty second argument, gives the text for both the label and the last field.
    const auto options = [](const QStringList &codes, QString (*label)(const QString &, const QString &)) {
        SelectOptions list;
        for (const QString &code : codes)
            list.append({code, label(code, {}), {}, label(code, {})});
        return list;
    };
    RecordList::Setup setup{
        .module = QStringLiteral("Wash"),
        .page = kScreen,
        .texts = {.title = tr("Lista de Pedidos"),
                  .description = tr("Gerencie os pedidos do sistema."),
                  .loading = tr("Carregando pedidos..."),
                  .empty = tr("Nenhum pedido encontrado"),
                  .remove = tr("Excluir pedido"),
                  .deleteTitle = tr("Excluir Pedido"),
                  .deleteDescription = tr("Você está prestes a excluir permanentemente este pedido:"),
                  .deleted = tr("Pedido excluído com sucesso")},
        .columns = gridColumns(),
        .toolbar = {.searchName = QStringLiteral("searchPedidos"),
                    .searchPlaceholder = tr("Buscar pedido por ROL, cliente ou status..."),
                    .searchIcon = true,
                    .addName = QStringLiteral("addPedido"),
                    .addText = tr("Novo Pedido"),
                    .addIcon = QStringLiteral("plus"),
                    .filters = {{QStringLiteral("situacao"), QStringLiteral("situacaoFilter"), tr("Status do Pedido"),
                                 options(PedidoCodes::situacaoPedidoCodes(), &PedidoCodes::situacaoPedido)},
                                {QStringLiteral("situacaoPagamento"), QStringLiteral("situacaoPagamentoFilter"),
                                 tr("Situação do Pagamento"),
                                 options(PedidoCodes::situacaoPagamentoCodes(), &PedidoCodes::situacaoPagamento)},
                                {QStringLiteral("formaEntrega"), QStringLiteral("formaEntregaFilter"),
                                 tr("Forma de Entrega"),
                                 options(PedidoCodes::formaEntregaCodes(), &PedidoCodes::formaEntrega)}}},
        .operations = RecordList::operationsOf(services.pedidos, QStringLiteral("rol"), &PedidoService::deletePedido,
                                               [](const ListState &state) {
                                                   // The query is rebuilt from ListState on every call,
                                                   // so filters, page number, page size and server-side
                                                   // order all come from the shared list state.
                                                   return PedidoService::listQuery(state.filters(), state.pageNum(),
                                                                                   state.itemsPerPage(),
                                                                                   state.orderBy());
                                               }),
        .hooks = {.add = [this] { m_context.navigate(QStringLiteral("Novo Pedido")); },
                  .open = [this](const QJsonObject &record) { openDetails(record); },
                  .f2 = [this](const QJsonObject &record) { charge(record); },
                  .itemName =
                      [](const QJsonObject &record) {
                          // Used for the record's name; a record without rol reads as ROL 0.
                          return tr("Pedido ROL %1").arg(record.value(QLatin1String("rol")).toInt());
                      },
                  .actionsBefore = [this](const PageAccess &) { return viewActions(); }},
        .deleteDialogName = QStringLiteral("deletePedidoDialog"),
        .deleteKey = RecordList::DeleteKey::DeletesAtOnce};
    // The RecordList is a child of this page and uses the context's ListState, so the filters and
    // paging kept there outlive nothing but what the context owns.
    m_list = new RecordList(this, {context.theme, context.toaster, context.listState, services.cache, context.auth},
                            std::move(setup));
    // charge() and the labels action only emit. These two connections are what actually open the
    // dialogs, and any other object connected to the same signals receives the same requests.
    connect(this, &PedidosPage::cobrancaRequested, this, &PedidosPage::openCobranca);
    connect(this, &PedidosPage::etiquetasRequested, this, &PedidosPage::openEtiquetas);
    m_list->start();
}

PedidosPage::~PedidosPage() = default;

DataGrid *PedidosPage::grid() const
{
    return m_list->grid();
}

// Static, so it needs no page instance. The valor column has no accessorKey; its cell computes the
// total from the whole record with pedidoTotal.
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
         .width = 120,
         .elides = true},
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
             // An order without a deadline shows "-" instead of an empty cell.
             const QString date = PedidoTexts::date(value.toString());
             return date.isEmpty() ? QStringLiteral("-") : date;
         },
         .sortable = true},
        {.id = QStringLiteral("flgSituacaoPedido"),
         .header = tr("Status"),
         .accessorKey = QStringLiteral("flgSituacaoPedido"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 // The status cells return a StatusTagSpec wrapped in a QVariant rather than plain
                 // text.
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
             // A delivery code with no tag spec shows an em dash, so an unknown code still fills
             // the cell.
             return spec ? QVariant::fromValue(*spec) : QVariant(QStringLiteral("—"));
         },
         .sortable = true},
    };
}

QList<DataGridAction> PedidosPage::viewActions()
{
    // Given to RecordList through actionsBefore. Both actions read rol from the clicked row, and
    // the labels one goes through etiquetasRequested rather than calling openEtiquetas.
    return {{.id = QStringLiteral("view"),
             .icon = QStringLiteral("eye"),
             .tooltip = tr("Visualizar pedido"),
             .onClick = [this](const QJsonObject &record) { openDetails(record); }},
            {.id = QStringLiteral("labels"),
             .icon = QStringLiteral("tag"),
             .tooltip = tr("Imprimir etiquetas"),
             .onClick =
                 [this](const QJsonObject &record) { Q_EMIT etiquetasRequested(record.value(QLatin1String("rol")).toInt()); },
             .color = QStringLiteral("#f97316")}};
}

EtiquetasPedidoModal *PedidosPage::openEtiquetas(int rol)
{
    // One dialog while the page lives, so the label size chosen stays chosen.
    if (!m_etiquetas)
        m_etiquetas = new EtiquetasPedidoModal(m_services.pedidos, m_context.theme, this);
    // The list is told about the dialog before openForRol loads the order's labels.
    m_list->dialogOpened(m_etiquetas);
    m_etiquetas->openForRol(rol);
    return m_etiquetas;
}

void PedidosPage::openCobranca(int rol, Money total, const QString &nomeCliente, int codCliente)
{
    // The client code is passed only when positive, so the 0 that codClienteOf returns for no
    // client becomes an empty optional.
    CobrancaModal::Options options{{rol, total, std::nullopt, nomeCliente,
                                    codCliente > 0 ? std::optional(codCliente) : std::nullopt, std::nullopt},
                                   {},
                                   {},
                                   OutcomeReporter(m_context.toaster)};
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_context.theme, options,
                                    CobrancaModal::hostFor(this));
    // The modal can be destroyed before the approval lambda runs, so reject() is called only while
    // this guard still points at it.
    QPointer<CobrancaModal> opened(modal);
    // An approval closes the dialog here, and the list shows the payment.
    connect(modal, &CobrancaModal::pagamentoAprovado, this, [this, opened] {
        m_context.toaster.success(tr("Pagamento registrado com sucesso!"));
        // Runs whether or not the modal still exists; only the reject below depends on the guard.
        m_services.pedidos.invalidateLists();
        if (opened)
            opened->reject();
    });
    modal->open();
}

PedidoDetailsDialog *PedidosPage::openDetails(const QJsonObject &pedido)
{
    // A record without rol, or with a non-positive one, opens nothing and returns nullptr, which
    // callers must check.
    const int rol = pedido.value(QLatin1String("rol")).toInt();
    if (rol <= 0)
        return nullptr;
    auto *details = new PedidoDetailsDialog({m_services.pedidos, m_services.pagamentos, m_services.clientes,
                                             m_services.empresaConfig, m_context.auth},
                                            m_context.theme, rol, false, this);
    // The dialog deletes itself on close, so the returned pointer is valid only until then.
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->setReporter(OutcomeReporter(m_context.toaster));
    // The toaster is held through a QPointer, so a notification that arrives after the toaster is
    // gone is dropped.
    QPointer<Toaster> toaster(&m_context.toaster);
    connect(details, &PedidoDetailsDialog::notify, this,
            [toaster](const QString &kind, const QString &message) {
                // notify passes the kind first, but addToast takes the message first.
                if (toaster)
                    toaster->addToast(message, kind);
            });
    // The list takes the dialog before load() starts reading the order.
    m_list->open(details);
    details->load();
    return details;
}

bool PedidosPage::canCharge() const
{
    const QString pagamentos = QStringLiteral("Pagamentos");
    // Access to the Pagamentos module or the permission of that name is enough to charge.
    return m_context.auth.canAccessModule(pagamentos) || m_context.auth.hasPermission(pagamentos);
}

void PedidosPage::charge(const QJsonObject &pedido)
{
    // An empty record or a user without the right returns silently. Only the payment-state check
    // below shows an error.
    if (pedido.isEmpty() || !canCharge())
        return;
    const QString situacao = text(pedido, "flgSituacaoPagamento");
    if (situacao != u"P" && situacao != u"I") {
        m_context.toaster.error(tr("Este pedido já está pago ou cancelado."));
        return;
    }
    // The total is pedidoTotal of the record, the same figure the Valor column shows.
    Q_EMIT cobrancaRequested(pedido.value(QLatin1String("rol")).toInt(), pedidoTotal(pedido),
                             text(pedido, "nomeCliente"), codClienteOf(pedido));
}
