#pragma once

#include "components/DataGridAction.h"
#include "components/ListShortcutKeys.h"
#include "pages/ScreenContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class CacheQuery;
class ClienteService;
class EmpresaConfigService;
class PedidoService;
class DataGrid;
class ListScreen;
class PagamentoService;
class PagePermissions;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestCache;
class TableFilterPills;

// The page "Pagamentos": every payment transaction, searched, filtered by
// status and method, sorted by the server, with their details and the
// export of the rows on screen to a spreadsheet.
class TransacoesPagamentoPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        PagamentoService &pagamentos;
        PedidoService &pedidos;
        ClienteService &clientes;
        EmpresaConfigService &empresaConfig;
        RequestCache &cache;
    };
    // Asks where to save, given the suggested file name; empty cancels.
    using FileChooser = std::function<QString(const QString &suggestedName)>;
    TransacoesPagamentoPage(const ScreenContext &context, Services services, FileChooser chooseFile = {},
                            QWidget *parent = nullptr);
    ~TransacoesPagamentoPage() override;

    DataGrid *grid() const { return m_grid; }
    void openDetails(const QJsonObject &record);
    // The order's details, read-only.
    void openOrder(int rol);
    // Writes the rows on screen; false when nothing was written.
    bool exportRows();
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    ListShortcutKeys::Handlers keyHandlers();

    ScreenContext m_context;
    Services m_services;
    FileChooser m_chooseFile;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_export = nullptr;
    TableFilterPills *m_status = nullptr;
    TableFilterPills *m_forma = nullptr;
};
