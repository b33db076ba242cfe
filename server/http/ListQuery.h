#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class SqlFilter;

struct HttpRequest;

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

    int pageNum() const { return m_pageNum; }
    int itemsPerPage() const { return m_itemsPerPage; }
    const QString &defFilter() const { return m_defFilter; }
    // A filter parameter, trimmed; empty when absent.
    QString param(const QString &name) const;
    // A "Y"/"N" filter parameter; empty when absent, 400 for another value.
    QString flagParam(const QString &name) const;

    // Runs "SELECT columns FROM from WHERE ... ORDER BY ... LIMIT ... OFFSET ..."
    // with the matching count in one statement (the page's rows carry it);
    // fromBinds are the values of the placeholders in the FROM clause. Only a
    // page past the last one, which has no rows to carry the count, asks for
    // it again.
    QSqlQuery fetch(QSqlDatabase &db, const QString &columns, const QString &from, const SqlFilter &filter,
                    qint64 *total, const QVariantList &fromBinds = {}) const;
    QJsonObject pagination(qint64 total) const;

private:
    int m_pageNum = 1;
    int m_itemsPerPage = kDefaultItemsPerPage;
    QString m_defFilter;
    QString m_orderBy;
    QHash<QString, QString> m_params;
};
