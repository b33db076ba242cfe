#pragma once

#include <QList>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

class QSqlQuery;

// The rows of an executed statement, copied out of it, so that the statement
// itself can be run again at once. Sql::exec hands these out on PostgreSQL,
// where a statement prepared for a single use costs two more round trips
// (PREPARE and DEALLOCATE) than one kept prepared on the connection.
class BufferedResult final : public QSqlResult
{
public:
    // Reads every row of source, which must have just been executed.
    BufferedResult(const QSqlDriver *driver, QSqlQuery &source);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_record.count(); }
    QVariant cell(int row, int column) const { return m_rows.at(row).value(column); }

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString &statement) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    QSqlRecord m_record;
    QList<QVariantList> m_rows;
    int m_rowsAffected = -1;
};
