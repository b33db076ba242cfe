#pragma once

#include "components/DataGridAction.h"
#include "components/ListShortcutKeys.h"
#include "pages/ScreenContext.h"
#include "pages/produtos/ProdutoEditorDialog.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class CacheQuery;
class DataGrid;
class ListScreen;
class PagePermissions;
class PictureService;
class ProdutoService;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestCache;
class StorageService;
class TableFilterPills;
class Toaster;
struct PageAccess;

// The page "Produtos": the catalogue a page at a time with search and a
// status filter, the picture viewer, the editor and deletes.
class ProdutosPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        ProdutoService &produtos;
        StorageService &storage;
        PictureService &pictures;
        RequestCache &cache;
    };

    ProdutosPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~ProdutosPage() override;

    DataGrid *grid() const { return m_grid; }
    Toaster &toaster() { return m_context.toaster; }
    // The picture file chooser; tests put their own in its place.
    void setFileChooser(ProdutoEditorDialog::FileChooser chooser) { m_chooser = std::move(chooser); }

    void openEditor(const QJsonObject &produto);
    void openFoto(const QJsonObject &produto);
    // The delete of the confirmation: reports its outcome as a toast and
    // fails when it failed.
    QCoro::Task<> deleteProduto(QJsonObject produto);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    void confirmDelete(const QJsonObject &produto);
    QCoro::Task<> deleteAndReport(QJsonObject produto);

    ScreenContext m_context;
    Services m_services;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    ProdutoEditorDialog::FileChooser m_chooser;
    QPushButton *m_add = nullptr;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    TableFilterPills *m_status = nullptr;
    bool m_pageHasPicture = false;
};
