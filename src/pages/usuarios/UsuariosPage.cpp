#include "pages/usuarios/UsuariosPage.h"

#include "api/ApiError.h"
#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/StatusFilter.h"
#include "components/StatusTags.h"
#include "components/TableFilterPills.h"
#include "pages/usuarios/PermissoesDialog.h"
#include "pages/usuarios/UsuarioEditorDialog.h"
#include "services/UsuarioService.h"
#include "session/AuthStore.h"
#include "session/PagePermissions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kActive = QStringLiteral("isActive");
} // namespace

UsuariosPage::UsuariosPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_state(context.listState)
    , m_permissions(
          new PagePermissions(context.auth, QStringLiteral("Access Control"), QStringLiteral("Usuários"), this))
    , m_query(new CacheQuery(services.cache, this))
{
    setObjectName(QStringLiteral("usuariosPage"));
    buildGrid();
    m_list = new ListScreen(this, m_grid, m_query, m_state, QStringLiteral("idUsuario"));
    connect(&m_state, &ListState::changed, this, &UsuariosPage::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &UsuariosPage::applyAccess);
    applyAccess();
    reload();
}

UsuariosPage::~UsuariosPage() = default;

void UsuariosPage::applyAccess()
{
    const PageAccess access = m_permissions->access();
    m_add->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
}

void UsuariosPage::buildGrid()
{
    m_grid = new DataGrid(m_context.theme, this);
    m_grid->setTitle(tr("Lista de Usuários"));
    m_grid->setDescription(tr("Gerencie os usuários do sistema."));
    m_grid->setLoadingMessage(tr("Carregando usuários..."));
    m_grid->setEmptyMessage(tr("Nenhum usuário encontrado"));
    m_grid->setToolbarFilters(buildToolbar());
    m_grid->setUseLocalSort(true);
    m_grid->setColumns({
        {.id = QStringLiteral("nome"), .header = tr("Nome"), .accessorKey = QStringLiteral("nome"), .sortable = true},
        {.id = QStringLiteral("email"),
         .header = tr("E-mail"),
         .accessorKey = QStringLiteral("email"),
         .sortable = true},
        {.id = QStringLiteral("username"),
         .header = tr("Username"),
         .accessorKey = QStringLiteral("username"),
         .sortable = true},
        {.id = kActive,
         .header = tr("Status"),
         .accessorKey = kActive,
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant::fromValue(StatusTags::activeStatus(value)); },
         .sortable = true,
         .width = 110},
    });
}

QList<DataGridAction> UsuariosPage::rowActions(const PageAccess &access)
{
    QList<DataGridAction> actions;
    if (access.canEdit)
        actions.append({.id = QStringLiteral("edit"),
                        .icon = QStringLiteral("pencil"),
                        .tooltip = tr("Editar usuário"),
                        .onClick = [this](const QJsonObject &record) { openEditor(record); }});
    if (access.canDelete)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = tr("Excluir usuário"),
                        .onClick = [this](const QJsonObject &record) { confirmDelete(record); },
                        .color = QStringLiteral("destructive")});
    if (access.canEdit)
        actions.append({.id = QStringLiteral("permissoes"),
                        .icon = QStringLiteral("shield"),
                        .tooltip = tr("Alterar permissões"),
                        .onClick = [this](const QJsonObject &record) { openPermissoes(Usuario::fromJson(record)); }});
    return actions;
}

ListShortcutKeys::Handlers UsuariosPage::keyHandlers(const PageAccess &access)
{
    ListShortcutKeys::Handlers handlers;
    handlers.setFocusedIndex = [this](int index) { m_grid->setFocusedIndex(index); };
    if (access.canEdit) {
        handlers.onEnter = [this](int index) { openEditor(m_grid->recordAt(index)); };
        handlers.onEdit = handlers.onEnter;
    }
    if (access.canAdd)
        handlers.onNew = [this] { openEditor({}); };
    if (access.canDelete)
        handlers.onDelete = [this](int index) { deleteAndReport(m_grid->recordAt(index)); };
    return handlers;
}

QWidget *UsuariosPage::buildToolbar()
{
    auto *toolbar = new QWidget;
    auto *layout = new QVBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    m_search = new QLineEdit(m_state.search(), toolbar);
    m_search->setObjectName(QStringLiteral("searchUsuarios"));
    m_search->setPlaceholderText(tr("Buscar usuário por nome, e-mail ou username..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });
    first->addWidget(m_search, 1);
    m_add = new QPushButton(tr("Adicionar"), toolbar);
    m_add->setObjectName(QStringLiteral("addUsuario"));
    m_add->setProperty("variant", QStringLiteral("primary"));
    connect(m_add, &QPushButton::clicked, this, [this] { openEditor({}); });
    first->addWidget(m_add);
    layout->addLayout(first);
    auto *second = new QHBoxLayout;
    m_status = StatusFilter::create(m_context.theme, tr("Status"), {}, {}, toolbar);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setValue(m_state.filters().value(kActive));
    connect(m_status, &TableFilterPills::valueChosen, this,
            [this](const QString &value) { m_state.setFilter(kActive, value); });
    second->addWidget(m_status);
    second->addStretch();
    layout->addLayout(second);
    return toolbar;
}

void UsuariosPage::reload()
{
    ListQuery query;
    query.pageNum = m_state.pageNum();
    query.itemsPerPage = m_state.itemsPerPage();
    query.defFilter = m_state.search();
    query.newOrderBy = m_state.orderBy();
    if (const QString active = m_state.filters().value(kActive); !active.isEmpty())
        query.filters = {{kActive, active}};
    m_grid->setFilters(m_state.filters());
    m_query->setKey(UsuarioService::listKey(query), m_services.usuarios.listFetcher(query));
}

void UsuariosPage::openEditor(const QJsonObject &usuario)
{
    std::optional<Usuario> editing;
    if (!usuario.isEmpty())
        editing = Usuario::fromJson(usuario);
    auto *editor = new UsuarioEditorDialog(m_services.usuarios, editing, this);
    connect(editor, &UsuarioEditorDialog::succeeded, this,
            [this](const QString &message, const std::optional<Usuario> &created) {
                m_context.toaster.success(message);
                // A new account gets its access set at once.
                if (created)
                    openPermissoes(*created);
            });
    connect(editor, &UsuarioEditorDialog::failed, &m_context.toaster, &Toaster::error);
    m_list->dialogOpened(editor);
    editor->open();
}

void UsuariosPage::openPermissoes(const Usuario &usuario)
{
    auto *dialog = new PermissoesDialog(m_services.permissoes, m_context.theme, m_context.icons, m_context.toaster,
                                        usuario, m_context.auth.user(), this);
    m_list->dialogOpened(dialog);
    dialog->open();
}

void UsuariosPage::confirmDelete(const QJsonObject &usuario)
{
    auto *dialog = new DeleteConfirmationDialog(
        usuario, [this](const QJsonObject &item) { return deleteUsuario(item); },
        {tr("Excluir Usuário"), tr("Você está prestes a excluir permanentemente este usuário:"),
         usuario.value(QStringLiteral("nome")).toString()},
        m_context.theme, this);
    dialog->setObjectName(QStringLiteral("deleteUsuarioDialog"));
    dialog->confirmButton()->setToolTip(tr("Excluir usuário"));
    m_list->dialogOpened(dialog);
    dialog->open();
}

QCoro::Task<> UsuariosPage::deleteUsuario(QJsonObject usuario)
{
    const int id = usuario.value(QStringLiteral("idUsuario")).toInt();
    if (id <= 0)
        co_return;
    QPointer<Toaster> toaster(&m_context.toaster);
    UsuarioService &usuarios = m_services.usuarios;
    try {
        co_await usuarios.deleteUsuario(id);
    } catch (const ApiError &error) {
        if (toaster)
            toaster->error(error.message().isEmpty() ? tr("Erro ao deletar usuário") : error.message());
        throw;
    }
    if (toaster)
        toaster->success(tr("Usuário excluído com sucesso"));
}

QCoro::Task<> UsuariosPage::deleteAndReport(QJsonObject usuario)
{
    try {
        co_await deleteUsuario(std::move(usuario));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
}
