#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class SqlFilter;

struct HttpRequest;

// What a list may know beyond its filter, to spare counting its rows or
// walking past the earlier pages (see ListQuery::fetch).
struct ListShortcut
{
    // A statement answering the filter's count in one row and column, with
    // its values; empty: the filter's rows are counted.
    QString count;
    QVariantList countBinds;
    // A condition that leaves out, of the filter's rows in the list's order,
    // exactly the first `skipped`, with its values; empty: the page is
    // reached by walking from the first row.
    QString start;
    QVariantList startBinds;
    qint64 skipped = 0;
};

// The list parameters every resource shares: pageNum, itemsPerPage,
// defFilter, newOrderBy and the resource's own filter keys.
class ListQuery
{
public:
    static constexpr int kDefaultItemsPerPage = 10;
    static constexpr int kMaxItemsPerPage = 1000;

    // sortable maps each field the client may sort by to the SQL expression
    // that sorts it; newOrderBy naming anything else is refused with 400.
    // tieBreaker keeps the order of equal rows stable across pages.
    static ListQuery parse(const HttpRequest &req, const QHash<QString, QString> &sortable,
                           const QString &defaultOrder, const QString &tieBreaker,
                           int defaultItemsPerPage = kDefaultItemsPerPage);

    // The same list, knowing that no two of its rows share the value of
    // this sort expression: sorted by it, they need no tie-breaker, and an
    // index that holds the filter's columns and then this one gives them in
    // order.
    ListQuery withUniqueSort(const QString &expression) const;

    int pageNum() const { return m_pageNum; }
    int itemsPerPage() const { return m_itemsPerPage; }
    const QString &defFilter() const { return m_defFilter; }
    // A filter parameter, trimmed; empty when absent.
    QString param(const QString &name) const;
    // A "Y"/"N" filter parameter; empty when absent, 400 for another value.
    QString flagParam(const QString &name) const;
    // Whether no parameter narrows the list but these (and the company):
    // every parameter given, besides the page and the order, is one of them.
    // A parameter the list does not know counts as narrowing.
    bool filteredOnlyBy(const QStringList &names) const;
    // Whether the rows come in the list's default order.
    bool inDefaultOrder() const { return m_defaultOrder; }
    // The rows before the page.
    qint64 offset() const { return static_cast<qint64>(m_pageNum - 1) * m_itemsPerPage; }

    // Runs "SELECT columns FROM from WHERE ... ORDER BY ... LIMIT ... OFFSET ..."
    // with the matching count in one statement (the page's rows carry it);
    // fromBinds are the values of the placeholders in the FROM clause. Only a
    // page past the last one, which has no rows to carry the count, asks for
    // it again. A shortcut's count takes the place of counting, and its
    // start of walking past the rows it skips.
    QSqlQuery fetch(QSqlDatabase &db, const QString &columns, const QString &from, const SqlFilter &filter,
                    qint64 *total, const QVariantList &fromBinds = {},
                    const ListShortcut &shortcut = {}) const;
    QJsonObject pagination(qint64 total) const;

private:
    int m_pageNum = 1;
    int m_itemsPerPage = kDefaultItemsPerPage;
    QString m_defFilter;
    QString m_orderBy; // without the tie-breaker
    QString m_tieBreaker;
    bool m_defaultOrder = true;
    QHash<QString, QString> m_params;
};
