/*
 * Builds the settings page: a title, a two-tab bar and a body layout that holds one tab widget at
 * a time. Changing the tab deletes whichever tab exists and creates the chosen one fresh. The
 * page's PagePermissions object passes its current edit right into each new company tab, and into
 * the shown one whenever the right changes.
 */
#include "pages/configuracoes/ConfiguracoesPage.h"

#include "pages/configuracoes/EmpresaTab.h"
#include "pages/configuracoes/PerfilTab.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

ConfiguracoesPage::ConfiguracoesPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_permissions(
          new PagePermissions(context.auth, QStringLiteral("Access Control"), QStringLiteral("Configurações"), this))
{
    setObjectName(QStringLiteral("configuracoesPage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(tr("Configurações"), this);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    layout->addWidget(title);
    auto *sub = new QLabel(tr("Gerencie as configurações da empresa e seu perfil"), this);
    sub->setObjectName(QStringLiteral("muted"));
    layout->addWidget(sub);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("configuracoesTabs"));
    m_tabs->addTab(tr("Empresa"));
    m_tabs->addTab(tr("Meu Perfil"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, &ConfiguracoesPage::showTab);
    // Only the company tab follows the edit right. While the profile tab is shown, m_empresa is
    // null, and the change is picked up from access() when the company tab is next built.
    connect(m_permissions, &PagePermissions::accessChanged, this, [this](const PageAccess &access) {
        if (m_empresa)
            m_empresa->setCanEdit(access.canEdit);
    });
    // The connect comes after the tabs were added, so no tab change has reached showTab yet; the
    // first tab's body is built here.
    showTab(0);
}

void ConfiguracoesPage::showTab(int index)
{
    // Only the shown tab exists: its unsaved input goes with it.
    delete m_empresa;
    m_empresa = nullptr;
    delete m_perfil;
    m_perfil = nullptr;
    if (index == 0) {
        m_empresa = new EmpresaTab(m_services.empresaConfig, m_context.toaster, m_permissions->access().canEdit, this);
        m_body->addWidget(m_empresa);
    } else {
        m_perfil = new PerfilTab(m_services.usuarios, m_context.auth, m_context.toaster, m_context.theme, this);
        m_body->addWidget(m_perfil);
    }
}
