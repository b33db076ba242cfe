/*
 * Turns a list request's query parameters into paging, ordering and filter inputs, then runs the
 * page query. parse copies the parameters, trimmed, into a hash and checks pageNum, itemsPerPage
 * and newOrderBy. The order must name one of the sortable fields, which map to SQL expressions.
 * fetch issues one statement that returns the page's rows with the total count as an extra last
 * column. It buffers the rows so that count can be read first, and pagination turns the total into
 * page counts.
 */
#include "http/ListQuery.h"

#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/SqlFilter.h"
#include "platform/BufferedResult.h"
#include "platform/Sql.h"

#include <QStringList>

namespace {
// An empty value gives fallback, a non-number or a value below 1 gives 400, and a value above max
// is cut down to max.
int positiveNumber(const QHash<QString, QString> &params, const QString &name, int fallback, int max)
{
    const QString text = params.value(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1)
        throw HttpError::badRequest(
            QStringLiteral("O parâmetro %1 deve ser um número inteiro positivo.").arg(name));
    return std::min(number, max);
}
} // namespace

ListQuery ListQuery::parse(const HttpRequest &req, const QHash<QString, QString> &sortable,
                           const QString &defaultOrder, const QString &tieBreaker, int defaultItemsPerPage)
{
    ListQuery query;
    // QHash::insert replaces, and a multimap lists equal keys in the order sent, so a repeated
    // parameter keeps its last value.
    for (const auto &[key, value] : req.params)
        query.m_params.insert(QString::fromStdString(key), QString::fromStdString(value).trimmed());

    query.m_pageNum = positiveNumber(query.m_params, QStringLiteral("pageNum"), 1, 1000000);
    query.m_itemsPerPage =
        positiveNumber(query.m_params, QStringLiteral("itemsPerPage"), defaultItemsPerPage, kMaxItemsPerPage);
    query.m_defFilter = query.m_params.value(QStringLiteral("defFilter"));

    query.m_orderBy = defaultOrder;
    const QStringList sort =
        query.m_params.value(QStringLiteral("newOrderBy")).split(u' ', Qt::SkipEmptyParts);
    if (!sort.isEmpty()) {
        // "name" alone means ascending. The direction is matched ignoring case, so "name DESC"
        // works, and three or more words fail.
        const QString direction = sort.size() > 1 ? sort.at(1).toLower() : QStringLiteral("asc");
        if (sort.size() > 2 || !sortable.contains(sort.at(0)) ||
            (direction != u"asc" && direction != u"desc"))
            throw HttpError::badRequest(
                QStringLiteral("Ordenação inválida: informe um campo da lista seguido de asc ou desc."));
        // The client's name goes through the sortable map, and the direction is one of two
        // literals, so only listed text reaches ORDER BY.
        query.m_orderBy = sortable.value(sort.at(0)) + u' ' + direction.toUpper();
        // Marks whether the requested order is the same as the default one.
        query.m_defaultOrder = query.m_orderBy == defaultOrder;
    }
    query.m_tieBreaker = tieBreaker;
    return query;
}

ListQuery ListQuery::withUniqueSort(const QString &expression) const
{
    ListQuery query = *this;
    // When the order already sorts on the unique expression, in either direction, the tie breaker
    // would add nothing, so it is dropped.
    if (m_orderBy == expression + QStringLiteral(" ASC") || m_orderBy == expression + QStringLiteral(" DESC"))
        query.m_tieBreaker.clear();
    return query;
}

QString ListQuery::param(const QString &name) const
{
    return m_params.value(name);
}

QString ListQuery::flagParam(const QString &name) const
{
    const QString value = param(name).toUpper();
    if (!value.isEmpty() && value != u"Y" && value != u"N")
        throw HttpError::badRequest(QStringLiteral("O filtro %1 aceita apenas Y ou N.").arg(name));
    return value;
}

bool ListQuery::filteredOnlyBy(const QStringList &names) const
{
    static const QStringList paging{QStringLiteral("pageNum"), QStringLiteral("itemsPerPage"),
                                    QStringLiteral("newOrderBy")};
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        // Empty values and paging parameters are ignored; any other non-empty parameter outside
        // names gives false.
        if (!it.value().isEmpty() && !paging.contains(it.key()) && !names.contains(it.key()))
            return false;
    }
    return true;
}

QSqlQuery ListQuery::fetch(QSqlDatabase &db, const QString &columns, const QString &from,
                           const SqlFilter &filter, qint64 *total, const QVariantList &fromBinds,
                           const ListShortcut &shortcut) const
{
    QVariantList rowBinds = fromBinds;
    rowBinds << filter.binds();
    // A shortcut count replaces the COUNT(*) subquery, with its own binds.
    const QString count = shortcut.count.isEmpty()
                              ? QStringLiteral("SELECT COUNT(*) FROM ") + from + filter.where()
                              : shortcut.count;
    const QVariantList countBinds = shortcut.count.isEmpty() ? rowBinds : shortcut.countBinds;
    QString where = filter.where();
    // The shortcut's start condition narrows only the rows, not the count, and its skipped rows
    // are taken off the offset.
    if (!shortcut.start.isEmpty()) {
        where +=
            (where.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + shortcut.start + u')';
        rowBinds << shortcut.startBinds;
    }
    // The count subquery sits in the SELECT list, ahead of FROM and WHERE, so its binds come
    // first, then the row binds, then LIMIT and OFFSET.
    QVariantList binds = countBinds;
    binds << rowBinds << m_itemsPerPage << offset() - shortcut.skipped;
    // Lists are read over and over with the same few texts: kept prepared.
    // The rows are copied out, to read the count on the first of them before
    // the handler reads them all.
    QSqlQuery &page = Sql::execCached(
        db,
        QStringLiteral("SELECT %1, (%2) FROM %3%4 ORDER BY %5 LIMIT ? OFFSET ?")
            .arg(columns, count, from, where,
                 m_tieBreaker.isEmpty() ? m_orderBy : m_orderBy + QStringLiteral(", ") + m_tieBreaker),
        binds);
    // QSqlQuery takes ownership of rows when it is built from them on return.
    auto *rows = new BufferedResult(db.driver(), page);
    // Once the rows are copied out, the cached prepared query is released for reuse.
    page.finish();
    // The total rides in the last column of every row. An empty first page means no rows match, so
    // the total is 0. An empty later page may lie past the end, so the count is run on its own.
    if (rows->rowCount() > 0) {
        *total = rows->cell(0, rows->columnCount() - 1).toLongLong();
    } else if (m_pageNum == 1) {
        *total = 0;
    } else {
        QSqlQuery &counted = Sql::execCached(db, count, countBinds);
        *total = counted.next() ? counted.value(0).toLongLong() : 0;
        counted.finish();
    }
    return QSqlQuery(rows);
}

QJsonObject ListQuery::pagination(qint64 total) const
{
    // A rounded-up division: 25 records at 10 per page give 3 pages, and 0 records give 0.
    const qint64 pages = (total + m_itemsPerPage - 1) / m_itemsPerPage;
    return QJsonObject{{"totalRecords", total},
                       {"pageNum", m_pageNum},
                       {"itemsPerPage", m_itemsPerPage},
                       {"totalPages", pages}};
}
