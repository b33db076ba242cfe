/*
 * Maps a page or menu label to an icon name through a fixed table, matching the exact text, case
 * and accents included.
 */
#include "app/PageIcons.h"

#include <QHash>

namespace PageIcons {

QString iconFor(const QString &name)
{
    // The table is a function-local static, built once on the first call and shared afterwards;
    // "Dashboard" and "Início" both map to "house".
    static const QHash<QString, QString> icons{
        {QStringLiteral("Dashboard"), QStringLiteral("house")},
        {QStringLiteral("Início"), QStringLiteral("house")},
        {QStringLiteral("Usuários"), QStringLiteral("shield")},
        {QStringLiteral("Clientes"), QStringLiteral("users")},
        {QStringLiteral("Novo Pedido"), QStringLiteral("circle-plus")},
        {QStringLiteral("Pedidos"), QStringLiteral("list")},
        {QStringLiteral("Produtos"), QStringLiteral("package")},
        {QStringLiteral("Tabelas de Preço"), QStringLiteral("tag")},
        {QStringLiteral("Painel de Produção"), QStringLiteral("layers")},
        {QStringLiteral("Conferência"), QStringLiteral("clipboard-list")},
        {QStringLiteral("Configurações"), QStringLiteral("settings")},
        {QStringLiteral("Relatórios"), QStringLiteral("file-text")},
        {QStringLiteral("Análise"), QStringLiteral("chart-bar")},
        {QStringLiteral("Permissões"), QStringLiteral("user-check")},
        {QStringLiteral("Agenda"), QStringLiteral("calendar")},
        {QStringLiteral("Pagamentos"), QStringLiteral("credit-card")},
        {QStringLiteral("Entregas"), QStringLiteral("truck")},
        {QStringLiteral("Arquivo"), QStringLiteral("archive")},
        {QStringLiteral("Notificações"), QStringLiteral("bell")},
        {QStringLiteral("Ajuda"), QStringLiteral("circle-help")},
    };
    // Any name not in the table falls back to "file-text", the same icon "Relatórios" has, so a
    // page without an entry looks like that one.
    return icons.value(name, QStringLiteral("file-text"));
}

} // namespace PageIcons
