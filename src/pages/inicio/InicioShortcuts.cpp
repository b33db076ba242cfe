/*
 * Builds the shortcut lists for the dashboard and the start page from two fixed tables, keeping
 * only the rows the user's AuthStore allows. It also extracts a first name from a user name.
 * Labels and modules stay untranslated because they are the permission keys and page names. Only
 * the descriptions are marked for translation, and they are translated when a list is built.
 */
#include "pages/inicio/InicioShortcuts.h"

#include "session/AuthStore.h"

#include <QCoreApplication>

namespace InicioShortcuts {

namespace {

struct Row
{
    const char *label;
    const char *module;
    const char *description;
};

// The order of the rows here is the order of the buttons in the dashboard's two-column grid.
const Row dashboardRows[] = {
    {"Novo Pedido", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Criar pedido")},
    {"Clientes", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Gerenciar")},
    {"Conferência", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Escanear itens")},
    {"Pedidos", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Ver todos")},
};

const Row welcomeRows[] = {
    {"Clientes", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Gerencie sua base de clientes")},
    {"Novo Pedido", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Crie um novo pedido de serviço")},
    {"Pedidos", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Visualize e gerencie pedidos")},
    {"Produtos", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Cadastre e edite produtos")},
    {"Tabelas de Preço", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Configure tabelas de preços")},
    {"Conferência", "Wash", QT_TRANSLATE_NOOP("InicioShortcuts", "Confira pedidos em estoque")},
    {"Usuários", "Access Control", QT_TRANSLATE_NOOP("InicioShortcuts", "Gerencie usuários do sistema")},
};

template<std::size_t N>
QList<InicioShortcut> allowed(const Row (&rows)[N], const AuthStore &auth)
{
    QList<InicioShortcut> shortcuts;
    for (const Row &row : rows) {
        const QString label = QString::fromUtf8(row.label);
        const QString module = QString::fromUtf8(row.module);
        // Permission is checked per module and label pair. A row the user lacks simply drops out,
        // so the result can be empty.
        if (auth.hasPermission(module, label))
            shortcuts.append({label, module, QCoreApplication::translate("InicioShortcuts", row.description)});
    }
    return shortcuts;
}

} // namespace

QList<InicioShortcut> dashboard(const AuthStore &auth)
{
    return allowed(dashboardRows, auth);
}

QList<InicioShortcut> welcome(const AuthStore &auth)
{
    return allowed(welcomeRows, auth);
}

QString firstName(const QString &userName)
{
    // For example, "  Ana  Maria " trims to "Ana  Maria", and the first non-empty section split on
    // spaces is "Ana". An empty or blank name gives an empty string.
    return userName.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

} // namespace InicioShortcuts
