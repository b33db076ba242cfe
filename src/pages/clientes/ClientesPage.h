#pragma once

#include "components/DataGridAction.h"
#include "components/ListShortcutKeys.h"
#include "pages/ScreenContext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class CacheQuery;
class CepService;
class ClienteService;
class PagamentoService;
class RequestCache;
class TabelaPrecoService;
class DataGrid;
class ListScreen;
class ListState;
class PagePermissions;
struct PageAccess;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class TableFilterPills;
class Toaster;

// The page "Clientes": the customers a page at a time with search, type and
// status filters, the editor, deletes and credit top-ups.
class ClientesPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        ClienteService &clientes;
        TabelaPrecoService &tabelasPreco;
        PagamentoService &pagamentos;
        CepService &cep;
        RequestCache &cache;
    };

    ClientesPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~ClientesPage() override;

    DataGrid *grid() const { return m_grid; }
    Toaster &toaster() { return m_context.toaster; }

    void openEditor(const QJsonObject &cliente);
    void openSaldo(const QJsonObject &cliente);
    // The delete of the confirmation: reports its outcome as a toast and fails
    // when it failed (the dialog closes either way).
    QCoro::Task<> deleteCliente(QJsonObject cliente);
    // The delete of the Delete key, without confirmation.
    QCoro::Task<> deleteClienteAndReport(QJsonObject cliente);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    QJsonObject focusedRecord() const;

    ScreenContext m_context;
    Services m_services;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    QPushButton *m_add = nullptr;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    TableFilterPills *m_type = nullptr;
    TableFilterPills *m_status = nullptr;
};
