#pragma once

#include "common/Money.h"
#include "components/DataGridAction.h"
#include "components/DataGridColumn.h"
#include "components/ListShortcutKeys.h"
#include "pages/ScreenContext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class CacheQuery;
class ClienteService;
class DataGrid;
class EmpresaConfigService;
class EtiquetasPedidoModal;
class ListScreen;
class PagamentoService;
class PagePermissions;
class PedidoDetailsDialog;
class PedidoService;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestCache;
class TableFilterPills;
class Toaster;
struct PageAccess;

// The page "Pedidos": every order a page at a time, with search, status,
// payment and delivery filters, the order details, deletes and charging.
class PedidosPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        PedidoService &pedidos;
        PagamentoService &pagamentos;
        ClienteService &clientes;
        EmpresaConfigService &empresaConfig;
        RequestCache &cache;
    };

    PedidosPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~PedidosPage() override;

    // The list's columns (the grid's cells read the order records as they come).
    static QList<DataGridColumn> gridColumns();
    DataGrid *grid() const { return m_grid; }
    const ListState &listState() const { return m_state; }
    Toaster &toaster() { return m_context.toaster; }
    PedidoDetailsDialog *openDetails(const QJsonObject &pedido);
    // The delete of the confirmation: reports its outcome as a toast and fails
    // when it failed.
    QCoro::Task<> deletePedido(QJsonObject pedido);
    // The delete of the Delete key, without confirmation.
    QCoro::Task<> deletePedidoAndReport(QJsonObject pedido);
    // F2: the charging of an order that still has something to pay.
    void charge(const QJsonObject &pedido);

Q_SIGNALS:
    void etiquetasRequested(int rol);
    void cobrancaRequested(int rol, Money total, const QString &nomeCliente, int codCliente);

public:
    // The labels of an order, read by its ROL.
    EtiquetasPedidoModal *openEtiquetas(int rol);
    // The charging dialog for an order, over whatever dialog is open.
    void openCobranca(int rol, Money total, const QString &nomeCliente, int codCliente);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    bool canCharge() const;

    ScreenContext m_context;
    Services m_services;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    QPushButton *m_add = nullptr;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QList<TableFilterPills *> m_filters;
    QPointer<EtiquetasPedidoModal> m_etiquetas;
};
