#pragma once

#include <QList>
#include <QString>

// The pages a user can be given access to, grouped by module. The codes are
// stable: permission rows and the client's permission tree refer to them.
namespace PageCatalog {

struct Page
{
    int codPagina;
    int codModulo;
    QString desPagina;
    QString controller;
};

struct Module
{
    int codModulo;
    QString desModulo;
    QList<Page> pages;
};

const QList<Module> &modules();

// Page names used by the access rules of the resources.
inline const QString kDashboard = QStringLiteral("Dashboard");
inline const QString kUsuarios = QStringLiteral("Usuários");
inline const QString kConfiguracoes = QStringLiteral("Configurações");
inline const QString kPermissoes = QStringLiteral("Permissões");
inline const QString kClientes = QStringLiteral("Clientes");
inline const QString kNovoPedido = QStringLiteral("Novo Pedido");
inline const QString kPedidos = QStringLiteral("Pedidos");
inline const QString kProdutos = QStringLiteral("Produtos");
inline const QString kTabelasPreco = QStringLiteral("Tabelas de Preço");
inline const QString kPainelProducao = QStringLiteral("Painel de Produção");
inline const QString kConferencia = QStringLiteral("Conferência");
inline const QString kPagamentos = QStringLiteral("Pagamentos");

} // namespace PageCatalog
