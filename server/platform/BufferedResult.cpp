#include "platform/BufferedResult.h"

#include <QSqlQuery>

BufferedResult::BufferedResult(const QSqlDriver *driver, QSqlQuery &source)
    : QSqlResult(driver)
    , m_record(source.record())
    , m_rowsAffected(source.numRowsAffected())
{
    const int columns = m_record.count();
    while (source.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row << source.value(column);
        m_rows << std::move(row);
    }
    setSelect(source.isSelect());
    setActive(true);
    setForwardOnly(true);
    setAt(QSql::BeforeFirstRow);
}

QVariant BufferedResult::data(int column)
{
    return m_rows.at(at()).value(column);
}

bool BufferedResult::isNull(int column)
{
    return data(column).isNull();
}

bool BufferedResult::reset(const QString &)
{
    return false;
}

bool BufferedResult::fetch(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    setAt(row);
    return true;
}

bool BufferedResult::fetchFirst()
{
    return fetch(0);
}

bool BufferedResult::fetchLast()
{
    return fetch(static_cast<int>(m_rows.size()) - 1);
}

int BufferedResult::size()
{
    return static_cast<int>(m_rows.size());
}

int BufferedResult::numRowsAffected()
{
    return m_rowsAffected;
}

QSqlRecord BufferedResult::record() const
{
    return m_record;
}
