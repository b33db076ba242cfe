#pragma once

#include "components/DataGridAction.h"
#include "components/ListShortcutKeys.h"
#include "components/Toaster.h"
#include "pages/ScreenContext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class CacheQuery;
class DataGrid;
class ListScreen;
class PagePermissions;
class ProdutoService;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestCache;
class TabelaPrecoService;
class TableFilterPills;
struct PageAccess;

// The page "Tabelas de Preço": the price tables a page at a time with search,
// type and status filters, the table editor, deletes, and the editor of each
// table's products and prices.
class TabelasPrecoPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        TabelaPrecoService &tabelasPreco;
        ProdutoService &produtos;
        RequestCache &cache;
    };

    TabelasPrecoPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~TabelasPrecoPage() override;

    DataGrid *grid() const { return m_grid; }
    Toaster &toaster() { return m_context.toaster; }
    // How the product editor waits before closing after a save; tests run it at once.
    void setScheduler(Toaster::Scheduler scheduler) { m_scheduler = std::move(scheduler); }

    void openEditor(const QJsonObject &tabela);
    void openProdutos(const QJsonObject &tabela);
    QCoro::Task<> deleteTabela(QJsonObject tabela);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    void confirmDelete(const QJsonObject &tabela);
    QCoro::Task<> deleteAndReport(QJsonObject tabela);

    ScreenContext m_context;
    Services m_services;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    Toaster::Scheduler m_scheduler;
    QPushButton *m_add = nullptr;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    TableFilterPills *m_type = nullptr;
    TableFilterPills *m_status = nullptr;
};
