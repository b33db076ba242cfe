#pragma once

#include "common/Money.h"
#include "components/DataGridAction.h"
#include "components/DataGridColumn.h"
#include "pages/ScreenContext.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class ClienteService;
class DataGrid;
class EmpresaConfigService;
class EtiquetasPedidoModal;
class PagamentoService;
class PedidoDetailsDialog;
class PedidoService;
class RecordList;
class RequestCache;
class Toaster;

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
    DataGrid *grid() const;
    const ListState &listState() const { return m_context.listState; }
    Toaster &toaster() { return m_context.toaster; }
    PedidoDetailsDialog *openDetails(const QJsonObject &pedido);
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
    QList<DataGridAction> viewActions();
    bool canCharge() const;

    ScreenContext m_context;
    Services m_services;
    RecordList *m_list = nullptr;
    QPointer<EtiquetasPedidoModal> m_etiquetas;
};
