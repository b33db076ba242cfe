/*
 * Works out one screen's access level from the signed-in user's modules in two passes. When both
 * passes find nothing, it falls back to the store's allowed-page keys, which give view access
 * only. PagePermissions wraps this, recomputes on every store change and emits only when the
 * result differs. For module "Pedidos" and page "Novo Pedido", the names compared are "pedidos"
 * and "novopedido".
 */
#include "session/PagePermissions.h"

#include "session/AuthStore.h"
#include "session/NameNormalizer.h"

namespace {

// Looks at the first page of a module that matches; "E" ends the search.
enum class Found { Nothing, View, Full };

// Only "E" and "Q", in any case, count; any other flag, an empty one included, counts as nothing
// here.
Found levelOf(const Pagina *page)
{
    if (!page)
        return Found::Nothing;
    const QString flag = page->flgAcesso.toUpper();
    if (flag == QLatin1String("E"))
        return Found::Full;
    if (flag == QLatin1String("Q"))
        return Found::View;
    return Found::Nothing;
}

// The pointer returned points into the module's page list and stays valid only while that module
// lives.
template<typename Predicate>
const Pagina *firstPage(const Modulo &module, Predicate matches)
{
    for (const Pagina &page : module.lstPaginas) {
        if (matches(page))
            return &page;
    }
    return nullptr;
}

} // namespace

PageAccess usePagePermissions(const AuthStore &store, const QString &module, const QString &page)
{
    PageAccess access;
    const std::optional<SessionUser> &user = store.user();
    if (!user)
        return access;

    const QString m = normalizeName(module);
    const QString p = normalizeName(page);
    QString level = QStringLiteral("N");
    // A later View can take the place of an earlier View, and Nothing leaves the level as it is. A
    // true return, for Full only, ends the pass.
    const auto apply = [&level](Found found) {
        if (found == Found::Full)
            level = QStringLiteral("E");
        else if (found == Found::View)
            level = QStringLiteral("Q");
        return found == Found::Full;
    };

    // First pass: only modules named like the module or the page. Inside them, a page whose
    // description or controller matches the page, or whose description matches the module, counts.
    for (const Modulo &candidate : user->lstModulos) {
        const QString name = normalizeName(candidate.desModulo);
        if (name != m && name != p)
            continue;
        const Pagina *found = firstPage(candidate, [&](const Pagina &pagina) {
            const QString des = normalizeName(pagina.desPagina);
            return des == p || normalizeName(pagina.controllerPagina) == p || des == m;
        });
        if (apply(levelOf(found)))
            break;
    }

    // Second pass: when the first found nothing, any module's page matching the page by
    // description or controller counts.
    if (level == QLatin1String("N")) {
        for (const Modulo &candidate : user->lstModulos) {
            const Pagina *found = firstPage(candidate, [&](const Pagina &pagina) {
                return normalizeName(pagina.desPagina) == p || normalizeName(pagina.controllerPagina) == p;
            });
            if (apply(levelOf(found)))
                break;
        }
    }

    // Last resort: the allowed-page keys (module, page), (page, page) and (module, module) give
    // view access only.
    if (level == QLatin1String("N")) {
        const QSet<QString> &allowed = store.allowedPages();
        if (allowed.contains(AuthStore::pageKey(m, p)) || allowed.contains(AuthStore::pageKey(p, p))
            || allowed.contains(AuthStore::pageKey(m, m)))
            level = QStringLiteral("Q");
    }

    access.accessLevel = level;
    access.canView = level != QLatin1String("N");
    // Only "E" grants add, edit and delete.
    access.canAdd = access.canEdit = access.canDelete = level == QLatin1String("E");
    return access;
}

PagePermissions::PagePermissions(const AuthStore &store, QString module, QString page, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_module(std::move(module))
    , m_page(std::move(page))
    , m_access(usePagePermissions(store, m_module, m_page))
{
    connect(&store, &AuthStore::changed, this, &PagePermissions::recompute);
}

void PagePermissions::recompute()
{
    const PageAccess access = usePagePermissions(m_store, m_module, m_page);
    // The defaulted comparison keeps accessChanged from firing when nothing changed.
    if (access == m_access)
        return;
    m_access = access;
    Q_EMIT accessChanged(m_access);
}
