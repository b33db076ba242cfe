#include "app/PageRegistry.h"

PageRegistry::PageRegistry()
{
    const QString accessControl = QStringLiteral("Access Control");
    m_pages = {
        {QStringLiteral("Dashboard"), std::pair(accessControl, QStringLiteral("Dashboard")), true, {}},
        {QStringLiteral("Início"), std::nullopt, true, {}},
        {QStringLiteral("Clientes"), std::nullopt, false, {}},
        {QStringLiteral("Novo Pedido"), std::nullopt, false, {}},
        {QStringLiteral("Pedidos"), std::nullopt, true, {}},
        {QStringLiteral("Produtos"), std::nullopt, false, {}},
        {QStringLiteral("Tabelas de Preço"), std::nullopt, false, {}},
        {QStringLiteral("Conferência"), std::nullopt, false, {}},
        {QStringLiteral("Usuários"), std::nullopt, false, {}},
        {QStringLiteral("Pagamentos"), std::nullopt, false, {}},
        {QStringLiteral("Painel de Produção"), std::nullopt, false, {}},
        {QStringLiteral("Configurações"), std::pair(accessControl, QStringLiteral("Configurações")), false, {}},
    };
}

const PageRegistry::Page *PageRegistry::find(const QString &name) const
{
    for (const Page &page : m_pages) {
        if (page.name == name)
            return &page;
    }
    return nullptr;
}

void PageRegistry::setScreen(const QString &name, Factory create)
{
    for (Page &page : m_pages) {
        if (page.name == name)
            page.create = std::move(create);
    }
}
