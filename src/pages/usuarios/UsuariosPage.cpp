/*
 * Builds the "Usuários" list by describing it to a RecordList: its texts, four columns, a search
 * box with a status filter, deletes through UsuarioService::deleteUsuario keyed by "idUsuario",
 * and hooks for the editor, a record's name and an extra row action. The list does its work once
 * start() is called. Permissions open in two ways, from the row action and from the editor's
 * callback after an account is created, and both end in openPermissoes, which also passes the
 * signed-in user to the dialog.
 */
#include "pages/usuarios/UsuariosPage.h"

#include "components/RecordList.h"
#include "pages/usuarios/PermissoesDialog.h"
#include "pages/usuarios/UsuarioEditorDialog.h"
#include "services/UsuarioService.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"

#include <QPointer>

namespace {
// Shared by the status column and the status filter so both name the same record field.
const QString kActive = QStringLiteral("isActive");
} // namespace

UsuariosPage::UsuariosPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
{
    setObjectName(QStringLiteral("usuariosPage"));
    RecordList::Setup setup{
        .module = QStringLiteral("Access Control"),
        .page = QStringLiteral("Usuários"),
        .texts = {.title = tr("Lista de Usuários"),
                  .description = tr("Gerencie os usuários do sistema."),
                  .loading = tr("Carregando usuários..."),
                  .empty = tr("Nenhum usuário encontrado"),
                  .edit = tr("Editar usuário"),
                  .remove = tr("Excluir usuário"),
                  .deleteTitle = tr("Excluir Usuário"),
                  .deleteDescription = tr("Você está prestes a excluir permanentemente este usuário:"),
                  .deleteTooltip = tr("Excluir usuário"),
                  .deleted = tr("Usuário excluído com sucesso"),
                  .deleteFailed = tr("Erro ao deletar usuário")},
        .columns = {RecordList::nameColumn(QStringLiteral("nome"), tr("Nome")),
                    RecordList::nameColumn(QStringLiteral("email"), tr("E-mail")),
                    RecordList::nameColumn(QStringLiteral("username"), tr("Username")),
                    RecordList::statusColumn(kActive, 110)},
        .toolbar = {.searchName = QStringLiteral("searchUsuarios"),
                    .searchPlaceholder = tr("Buscar usuário por nome, e-mail ou username..."),
                    .addName = QStringLiteral("addUsuario"),
                    .filters = {RecordListToolbar::statusFilter(kActive)}},
        .operations = RecordList::operationsOf(services.usuarios, QStringLiteral("idUsuario"),
                                               &UsuarioService::deleteUsuario),
        .hooks = {.editor = [this](const QJsonObject &record) -> QDialog * {
                      // A new account gets its access set at once, also when its
                      // editor was closed before the answer came.
                      const QPointer<UsuariosPage> page(this);
                      // The page is captured through a QPointer rather than as this: the callback
                      // may run after the page is gone, and the pointer then reads null, so
                      // nothing opens.
                      return new UsuarioEditorDialog(m_services.usuarios, RecordList::editing<Usuario>(record),
                                                     m_context.toaster,
                                                     [page](const Usuario &created) {
                                                         if (page)
                                                             page->openPermissoes(created);
                                                     },
                                                     this);
                  },
                  .itemName = [](const QJsonObject &record) { return record.value(QStringLiteral("nome")).toString(); },
                  .actionsAfter = [this](const PageAccess &access) { return permissoesAction(access); }},
        .deleteDialogName = QStringLiteral("deleteUsuarioDialog"),
        .localSort = true,
        .listKeys = false};
    m_list = new RecordList(this, {context.theme, context.toaster, context.listState, services.cache, context.auth},
                            std::move(setup));
    m_list->start();
}

UsuariosPage::~UsuariosPage() = default;

DataGrid *UsuariosPage::grid() const
{
    return m_list->grid();
}

QList<DataGridAction> UsuariosPage::permissoesAction(const PageAccess &access)
{
    // Users without edit access get no permissions button; the list receives an empty action set.
    if (!access.canEdit)
        return {};
    // The row's JSON becomes a Usuario only when clicked, so the dialog gets the row's values at
    // that moment.
    return {{.id = QStringLiteral("permissoes"),
             .icon = QStringLiteral("shield"),
             .tooltip = tr("Alterar permissões"),
             .onClick = [this](const QJsonObject &record) { openPermissoes(Usuario::fromJson(record)); }}};
}

void UsuariosPage::openPermissoes(const Usuario &usuario)
{
    // The signed-in user goes along with the edited one; the dialog is parented to the page and
    // handed to the list to open.
    m_list->open(new PermissoesDialog(m_services.permissoes, m_context.theme, m_context.icons, m_context.toaster,
                                      usuario, m_context.auth.user(), this));
}
