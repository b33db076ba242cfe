/*
 * Holds the filters, page, page size and order; every setter funnels into update, which emits
 * changed only when something differs, and toQuery turns the state into ListQuery parameters.
 */
#include "components/ListState.h"

ListState::ListState(QObject *parent)
    : QObject(parent)
{
}

void ListState::setFilters(const Filters &filters)
{
    // Empty values are dropped so that an empty filter and a missing one compare equal in update.
    Filters kept;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (!it.value().isEmpty())
            kept.insert(it.key(), it.value());
    }
    update(kept, 1, m_itemsPerPage, m_orderBy);
}

void ListState::setFilter(const QString &name, const QString &value)
{
    Filters filters = m_filters;
    if (value.isEmpty())
        filters.remove(name);
    else
        filters.insert(name, value);
    update(filters, 1, m_itemsPerPage, m_orderBy);
}

void ListState::setPageNum(int pageNum)
{
    // Page numbers below 1 become 1; 0 or -3 both give page 1.
    update(m_filters, std::max(1, pageNum), m_itemsPerPage, m_orderBy);
}

void ListState::setItemsPerPage(int itemsPerPage)
{
    // Sizes below 1 are ignored outright rather than clamped.
    if (itemsPerPage < 1)
        return;
    update(m_filters, 1, itemsPerPage, m_orderBy);
}

void ListState::setOrderBy(const QString &orderBy)
{
    // Unlike handleSort, a direct order change keeps the current page.
    update(m_filters, m_pageNum, m_itemsPerPage, orderBy);
}

void ListState::handleSort(const QString &field, Qt::SortOrder order)
{
    const QString direction = order == Qt::DescendingOrder ? QStringLiteral("desc") : QStringLiteral("asc");
    update(m_filters, 1, m_itemsPerPage, field + QLatin1Char(' ') + direction);
}

void ListState::resetFilters()
{
    // The order is cleared too, not just the filters.
    update({}, 1, m_itemsPerPage, QString());
}

ListQuery ListState::toQuery() const
{
    ListQuery query;
    query.pageNum = m_pageNum;
    query.itemsPerPage = m_itemsPerPage;
    query.defFilter = search();
    query.newOrderBy = m_orderBy;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        // The search entry goes only to defFilter, never into the filters list.
        if (it.key() != searchKey && !it.value().isEmpty())
            query.filters.append({it.key(), it.value()});
    }
    return query;
}

void ListState::update(const Filters &filters, int pageNum, int itemsPerPage, const QString &orderBy)
{
    // No signal when nothing changed, so repeated equal calls do not start a re-read.
    if (filters == m_filters && pageNum == m_pageNum && itemsPerPage == m_itemsPerPage && orderBy == m_orderBy)
        return;
    m_filters = filters;
    m_pageNum = pageNum;
    m_itemsPerPage = itemsPerPage;
    m_orderBy = orderBy;
    Q_EMIT changed();
}
