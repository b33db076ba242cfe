/*
 * Holds the fixed catalogue of modules and their pages, built once on first call as a
 * function-local static and returned by reference. Each page carries its code, its module's code,
 * a display name from the PageCatalog constants and a separate controller name. The codes run from
 * 1 to 12 across both modules.
 */
#include "auth/PageCatalog.h"

namespace PageCatalog {

const QList<Module> &modules()
{
    static const QList<Module> catalog{
        {1,
         QStringLiteral("Access Control"),
         {
             {1, 1, kDashboard, QStringLiteral("Dashboard")},
             {2, 1, kUsuarios, QStringLiteral("Usuarios")},
             {3, 1, kConfiguracoes, QStringLiteral("Config")},
             {4, 1, kPermissoes, QStringLiteral("Permissoes")},
         }},
        {2,
         QStringLiteral("Wash"),
         {
             {5, 2, kClientes, QStringLiteral("Clientes")},
             {6, 2, kNovoPedido, QStringLiteral("NovoPedido")},
             {7, 2, kPedidos, QStringLiteral("Pedidos")},
             {8, 2, kProdutos, QStringLiteral("Produtos")},
             {9, 2, kTabelasPreco, QStringLiteral("Tabelacoes")},
             {10, 2, kPainelProducao, QStringLiteral("PainelProducao")},
             {11, 2, kConferencia, QStringLiteral("Conferencia")},
             {12, 2, kPagamentos, QStringLiteral("Pagamentos")},
         }},
    };
    return catalog;
}

} // namespace PageCatalog
