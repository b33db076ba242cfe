#pragma once

#include "components/DataGridAction.h"
#include "pages/ScreenContext.h"

#include <QJsonObject>
#include <QWidget>

class DataGrid;
class PermissaoService;
class RecordList;
class RequestCache;
class Toaster;
class UsuarioService;
struct PageAccess;
struct Usuario;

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

    DataGrid *grid() const;
    Toaster &toaster() { return m_context.toaster; }

    void openPermissoes(const Usuario &usuario);

private:
    QList<DataGridAction> permissoesAction(const PageAccess &access);

    ScreenContext m_context;
    Services m_services;
    RecordList *m_list = nullptr;
};
