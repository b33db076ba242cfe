/*
 * Builds the list of every screen the program offers, and a lookup from page name to icon built
 * from that list. Each row gives a page name, a module, an icon, a menu placement, an optional
 * permission, a flag and a factory lambda. The factory gets a ScreenContext and builds the page
 * with the services it picks from the ClientServices reference. The lambdas capture that
 * reference, so the ClientServices object must outlive the returned list and any call to its
 * factories.
 */
#include "host/ScreenTable.h"

#include "host/ClientServices.h"
#include "pages/clientes/ClientesPage.h"
#include "pages/configuracoes/ConfiguracoesPage.h"
#include "pages/inicio/DashboardPage.h"
#include "pages/inicio/WelcomePage.h"
#include "pages/novoPedido/NovoPedidoPage.h"
#include "pages/pagamentos/TransacoesPagamentoPage.h"
#include "pages/pedidos/PedidosPage.h"
#include "pages/producao/ConferenciaPage.h"
#include "pages/producao/PainelProducaoPage.h"
#include "pages/produtos/ProdutosPage.h"
#include "pages/tabelasPreco/TabelasPrecoPage.h"
#include "pages/usuarios/UsuariosPage.h"

namespace {
// These module names are shared by several rows. The two permission pairs below also use
// kAccessControl as their module.
const QString kAccessControl = QStringLiteral("Access Control");
const QString kWash = QStringLiteral("Wash");
} // namespace

// One row per screen; the table is easier to read one row to a line.
// clang-format off
QList<Screen> screenTable(ClientServices &s)
{
    using Menu = Screen::Menu;
    // A permission is a pair of module and page name. Only Dashboard and Configurações carry one;
    // every other row passes std::nullopt.
    const auto dashboardRight = std::pair(kAccessControl, QStringLiteral("Dashboard"));
    const auto settingsRight = std::pair(kAccessControl, QStringLiteral("Configurações"));
    // Row order matters because the menu order gives the Ctrl+n position. Inserting or moving a
    // listed row shifts the shortcuts of the listed rows after it.
    return {
        {QStringLiteral("Dashboard"), kAccessControl, QStringLiteral("house"), Menu::ListedOrStart, dashboardRight, true,
         [&s](const ScreenContext &context) { return new DashboardPage(context, {s.dashboard}); }},
        {QStringLiteral("Início"), kAccessControl, QStringLiteral("house"), Menu::Hidden, std::nullopt, true,
         [](const ScreenContext &context) { return new WelcomePage(context); }},
        {QStringLiteral("Usuários"), kAccessControl, QStringLiteral("shield"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) { return new UsuariosPage(context, {s.usuarios, s.permissoes, s.cache}); }},
        {QStringLiteral("Clientes"), kWash, QStringLiteral("users"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) {
             // Each factory passes a brace list that binds by position to the page's Services
             // fields. For ClientesPage that is clientes, tabelasPreco, pagamentos, cep and cache,
             // so the order must follow the struct.
             return new ClientesPage(context, {s.clientes, s.tabelasPreco, s.pagamentos, s.cep, s.cache});
         }},
        {QStringLiteral("Novo Pedido"), kWash, QStringLiteral("circle-plus"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) {
             // This is the widest service set. Adding a field to NovoPedidoPage's Services means
             // adding the matching service here, in the same position.
             return new NovoPedidoPage(context, {s.clientes, s.clienteCache, s.tabelasPreco, s.produtos, s.pedidos,
                                                 s.pagamentos, s.storage, s.cep, s.empresaConfig, s.pedidoDrafts,
                                                 s.localStore});
         }},
        {QStringLiteral("Pedidos"), kWash, QStringLiteral("list"), Menu::Listed, std::nullopt, true,
         [&s](const ScreenContext &context) {
             return new PedidosPage(context, {s.pedidos, s.pagamentos, s.clientes, s.empresaConfig, s.cache});
         }},
        {QStringLiteral("Produtos"), kWash, QStringLiteral("package"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) {
             return new ProdutosPage(context, {s.produtos, s.storage, s.pictures, s.cache});
         }},
        {QStringLiteral("Tabelas de Preço"), kWash, QStringLiteral("tag"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) {
             return new TabelasPrecoPage(context, {s.tabelasPreco, s.produtos, s.cache});
         }},
        {QStringLiteral("Painel de Produção"), kWash, QStringLiteral("layers"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) { return new PainelProducaoPage(context, {s.pedidos, s.etapas}); }},
        {QStringLiteral("Conferência"), kWash, QStringLiteral("clipboard-list"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) { return new ConferenciaPage(context, {s.pedidos, s.etapas}); }},
        {QStringLiteral("Pagamentos"), kWash, QStringLiteral("credit-card"), Menu::Listed, std::nullopt, false,
         [&s](const ScreenContext &context) {
             return new TransacoesPagamentoPage(context, {s.pagamentos, s.pedidos, s.clientes, s.empresaConfig, s.cache});
         }},
        {QStringLiteral("Configurações"), kAccessControl, QStringLiteral("settings"), Menu::Hidden, settingsRight, false,
         [&s](const ScreenContext &context) { return new ConfiguracoesPage(context, {s.empresaConfig, s.usuarios}); }},
    };
}
// clang-format on

QHash<QString, QString> screenIcons(const QList<Screen> &screens)
{
    // QHash::insert replaces on a repeated key, so a duplicated page name would keep only the last
    // icon. The table's page names are all distinct. Dashboard and Início share "house" only as a
    // value.
    QHash<QString, QString> icons;
    for (const Screen &screen : screens)
        icons.insert(screen.page, screen.icon);
    return icons;
}
