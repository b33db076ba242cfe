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
class PermissaoService;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestCache;
class UsuarioService;
struct Usuario;
class TableFilterPills;
struct PageAccess;

// The page "Usuários": the accounts a page at a time with search and a status
// filter, the account editor, deletes and each user's page permissions.
class UsuariosPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        UsuarioService &usuarios;
        PermissaoService &permissoes;
        RequestCache &cache;
    };

    UsuariosPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~UsuariosPage() override;

    DataGrid *grid() const { return m_grid; }
    Toaster &toaster() { return m_context.toaster; }

    void openEditor(const QJsonObject &usuario);
    void openPermissoes(const Usuario &usuario);
    QCoro::Task<> deleteUsuario(QJsonObject usuario);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    void confirmDelete(const QJsonObject &usuario);
    QCoro::Task<> deleteAndReport(QJsonObject usuario);

    ScreenContext m_context;
    Services m_services;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    QPushButton *m_add = nullptr;
    DataGrid *m_grid = nullptr;
    ListScreen *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    TableFilterPills *m_status = nullptr;
};
