#pragma once

#include "api/ListQuery.h"

#include <QMap>
#include <QObject>
#include <QString>

// The filters, page, page size and order of one list screen, kept for the
// whole run so that coming back to the screen finds them as they were. Every
// change of the filters or of the page size goes back to page 1.
class ListState final : public QObject
{
    Q_OBJECT

public:
    using Filters = QMap<QString, QString>;
    static inline const QString searchKey = QStringLiteral("search");

    explicit ListState(QObject *parent = nullptr);

    const Filters &filters() const { return m_filters; }
    QString search() const { return m_filters.value(searchKey); }
    int pageNum() const { return m_pageNum; }
    int itemsPerPage() const { return m_itemsPerPage; }
    const QString &orderBy() const { return m_orderBy; }

    void setFilters(const Filters &filters);
    // One filter; an empty value removes it. Back to page 1.
    void setFilter(const QString &name, const QString &value);
    void setPageNum(int pageNum);
    void setItemsPerPage(int itemsPerPage);
    void setOrderBy(const QString &orderBy);
    // orderBy becomes "field asc" or "field desc"; back to page 1.
    void handleSort(const QString &field, Qt::SortOrder order);
    void resetFilters();

    // The list parameters: the search as defFilter, the order as newOrderBy,
    // every other non-empty filter under its own name (a service renames them
    // where its server expects other names).
    ListQuery toQuery() const;

Q_SIGNALS:
    void changed();

private:
    void update(const Filters &filters, int pageNum, int itemsPerPage, const QString &orderBy);

    Filters m_filters;
    int m_pageNum = 1;
    int m_itemsPerPage = 10;
    QString m_orderBy;
};
