#include "platform/Sql.h"

#include <QDateTime>
#include <QSqlError>

namespace Sql {

QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw SqlFailure(
            QStringLiteral("prepare failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString());
    for (const QVariant &value : binds) {
        // A null QString is an empty text here; NULL is asked for with an
        // invalid QVariant.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw SqlFailure(
            QStringLiteral("exec failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString());
    return query;
}

qint64 insertedId(const QSqlQuery &query)
{
    return query.lastInsertId().toLongLong();
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Transaction::Transaction(QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.transaction())
        throw SqlFailure("cannot begin transaction: " + m_db.lastError().text().toStdString());
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw SqlFailure("cannot commit: " + m_db.lastError().text().toStdString());
    m_done = true;
}

} // namespace Sql
