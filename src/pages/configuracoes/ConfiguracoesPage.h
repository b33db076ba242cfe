#pragma once

#include "pages/ScreenContext.h"

#include <QWidget>

class AuthStore;
class EmpresaConfigService;
class EmpresaTab;
class PagePermissions;
class PerfilTab;
class QTabBar;
class QVBoxLayout;
class UsuarioService;

// The page "Configurações": the company's details and the signed-in user's
// profile, one tab at a time (switching drops the other tab's input).
class ConfiguracoesPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        EmpresaConfigService &empresaConfig;
        UsuarioService &usuarios;
    };

    ConfiguracoesPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    EmpresaTab *empresaTab() const { return m_empresa; }
    PerfilTab *perfilTab() const { return m_perfil; }

private:
    void showTab(int index);

    ScreenContext m_context;
    Services m_services;
    PagePermissions *m_permissions;
    QTabBar *m_tabs;
    QVBoxLayout *m_body;
    EmpresaTab *m_empresa = nullptr;
    PerfilTab *m_perfil = nullptr;
};
