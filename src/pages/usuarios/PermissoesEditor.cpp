/*
 * Holds one user's page permission rows, plus the codPagina of each row changed since the last
 * load or successful save, with no widgets. load fetches the rows and may append the "Permissões"
 * page from the signed-in user's tree. click and grantRead change levels and record changes in
 * m_changed, and save sends only the changed rows, clearing the set on success. Each change of
 * state emits changed, and changes to a single row also emit rowChanged with its index.
 */
#include "pages/usuarios/PermissoesEditor.h"

#include "api/ApiError.h"

#include <QPointer>

namespace {
// Compares trimmed, lowercased names, so "Permissões", " PERMISSÕES " and "permissoes" all match.
bool isPermissoesPage(const QString &name)
{
    const QString key = name.trimmed().toLower();
    return key == QStringLiteral("permissões") || key == QStringLiteral("permissoes");
}
} // namespace

PermissoesEditor::PermissoesEditor(PermissaoService &permissoes, int idUsuario, QObject *parent)
    : QObject(parent)
    , m_permissoes(permissoes)
    , m_idUsuario(idUsuario)
{
}

bool PermissoesEditor::hasRowWithoutAccess() const
{
    for (const PermissaoPagina &row : m_rows) {
        if (row.level() == u"N")
            return true;
    }
    return false;
}

// The current value is first normalised through PermissaoPagina::levelOf. Read and Edit toggle:
// pressing the button of the current level gives "N", otherwise that level. For example, "Q" with
// Edit gives "E", and "E" with Edit gives "N". None always gives "N".
QString PermissoesEditor::nextLevel(const QString &current, Button button)
{
    const QString level = PermissaoPagina::levelOf(current);
    switch (button) {
    case Button::Read:
        return level == u"Q" ? QStringLiteral("N") : QStringLiteral("Q");
    case Button::Edit:
        return level == u"E" ? QStringLiteral("N") : QStringLiteral("E");
    case Button::None:
        break;
    }
    return QStringLiteral("N");
}

QCoro::Task<> PermissoesEditor::load(std::optional<SessionUser> signedIn)
{
    m_loading = true;
    // Clearing the set keeps change marks from surviving a reload; the emission lets the dialog
    // show the loading label.
    m_changed.clear();
    Q_EMIT changed();
    QPointer<PermissoesEditor> self(this);
    PermissaoService &permissoes = m_permissoes;
    ListQuery query;
    query.pageNum = 1;
    // A single request reads at most 1000 rows, ordered by module.
    query.itemsPerPage = 1000;
    query.newOrderBy = QStringLiteral("desModulo");
    try {
        QList<PermissaoPagina> rows = co_await permissoes.getPermissoesByUsuario(m_idUsuario, query);
        // If the editor was destroyed during the request, it returns without touching members.
        if (!self)
            co_return;
        m_rows = std::move(rows);
        ensurePermissoesPage(signedIn);
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        // An empty server message is replaced by a generic one. On failure the previous rows are
        // kept.
        Q_EMIT failed(error.message().isEmpty() ? tr("Erro ao carregar permissões") : error.message());
    }
    // Reached both after success and after a handled failure, so a surviving editor always ends
    // with loading off.
    m_loading = false;
    Q_EMIT changed();
}

// Adds nothing when a row is already named like "Permissões" or when no signed-in user is given.
// Otherwise it appends the first such page found in the user's modules at level "N", unless a row
// already has that codPagina. It adds at most one row, and that row is not marked as changed.
void PermissoesEditor::ensurePermissoesPage(const std::optional<SessionUser> &signedIn)
{
    for (const PermissaoPagina &row : std::as_const(m_rows)) {
        if (isPermissoesPage(row.desPagina))
            return;
    }
    if (!signedIn)
        return;
    for (const Modulo &modulo : signedIn->lstModulos) {
        for (const Pagina &pagina : modulo.lstPaginas) {
            if (!isPermissoesPage(pagina.desPagina))
                continue;
            for (const PermissaoPagina &row : std::as_const(m_rows)) {
                if (row.codPagina == pagina.codPagina)
                    return;
            }
            PermissaoPagina added;
            added.codPagina = pagina.codPagina;
            added.flgAcesso = QStringLiteral("N");
            added.nome = pagina.desPagina;
            added.desPagina = pagina.desPagina;
            added.desModulo = modulo.desModulo;
            m_rows.append(added);
            return;
        }
    }
}

void PermissoesEditor::click(int row, Button button)
{
    // Clicks are ignored during a save, so the rows being sent cannot change until it ends.
    if (row < 0 || row >= m_rows.size() || m_saving)
        return;
    PermissaoPagina &target = m_rows[row];
    target.flgAcesso = nextLevel(target.flgAcesso, button);
    // The row counts as changed even when the click brings it back to its loaded level.
    m_changed.insert(target.codPagina);
    Q_EMIT rowChanged(row);
    Q_EMIT changed();
}

void PermissoesEditor::grantRead()
{
    for (int row = 0; row < m_rows.size(); ++row) {
        PermissaoPagina &target = m_rows[row];
        // Only rows at "N" become "Q"; rows at "Q" or "E" are left as they are.
        if (target.level() != u"N")
            continue;
        target.flgAcesso = QStringLiteral("Q");
        m_changed.insert(target.codPagina);
        Q_EMIT rowChanged(row);
    }
    Q_EMIT changed();
}

QCoro::Task<bool> PermissoesEditor::save()
{
    // With nothing changed, or with a save already running, it returns false and sends no request.
    if (!canSave())
        co_return false;
    // Rows are matched by codPagina, in m_rows order.
    QList<PermissaoPagina> changedRows;
    for (const PermissaoPagina &row : std::as_const(m_rows)) {
        if (m_changed.contains(row.codPagina))
            changedRows.append(row);
    }
    m_saving = true;
    Q_EMIT changed();
    QPointer<PermissoesEditor> self(this);
    PermissaoService &permissoes = m_permissoes;
    std::optional<ApiError> failure;
    try {
        co_await permissoes.updatePermissoesUsuario(m_idUsuario, std::move(changedRows));
    } catch (const ApiError &error) {
        failure = error;
    }
    // If the editor is gone, the member updates are skipped, but a refusal is still thrown below.
    if (self) {
        m_saving = false;
        // On failure the change marks stay, so saving again sends the same rows.
        if (!failure)
            m_changed.clear();
        Q_EMIT changed();
    }
    // The refusal goes to whoever saved, who tells it even if the editor has closed.
    if (failure)
        throw ApiError(failure->kind(),
                       failure->message().isEmpty() ? tr("Erro ao salvar permissões") : failure->message(),
                       failure->status());
    co_return true;
}
