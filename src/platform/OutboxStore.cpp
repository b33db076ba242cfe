#include "platform/OutboxStore.h"

#include <QAtomicInteger>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Q_LOGGING_CATEGORY(lcOutbox, "spinwell.outbox")

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("spinwell-outbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    qCWarning(lcOutbox).noquote() << "Falha no armazenamento local de envios:" << query.lastError().text();
    return false;
}

OutboxEntry entryOf(const QSqlQuery &row)
{
    OutboxEntry entry;
    entry.id = row.value(0).toLongLong();
    entry.key = row.value(1).toByteArray();
    entry.kind = row.value(2).toString();
    entry.method = row.value(3).toByteArray();
    entry.path = row.value(4).toString();
    entry.body = row.value(5).toByteArray();
    entry.summary = row.value(6).toString();
    entry.createdAt = QDateTime::fromString(row.value(7).toString(), Qt::ISODateWithMs);
    return entry;
}

// SQLite keeps a null QString as NULL; the columns want text.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

const QString kColumns = QStringLiteral("id, chave, tipo, metodo, caminho, corpo, resumo, criado_em");

} // namespace

OutboxStore::OutboxStore(const QString &file)
    : m_file(file)
    , m_connection(nextConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        qCWarning(lcOutbox).noquote() << "Não foi possível abrir" << file << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    // FULL: a write the user was told is kept is on disk even if the machine
    // loses power right after.
    for (const char *statement :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
          "CREATE TABLE IF NOT EXISTS envios (id INTEGER PRIMARY KEY AUTOINCREMENT, chave TEXT NOT NULL UNIQUE, "
          "tipo TEXT NOT NULL, metodo TEXT NOT NULL, caminho TEXT NOT NULL, corpo BLOB NOT NULL, "
          "resumo TEXT NOT NULL, criado_em TEXT NOT NULL)"}) {
        if (!query.prepare(QString::fromLatin1(statement)) || !exec(query))
            return;
    }
    m_open = true;
}

OutboxStore::~OutboxStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool OutboxStore::add(OutboxEntry &entry)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO envios (chave, tipo, metodo, caminho, corpo, resumo, criado_em) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(QString::fromLatin1(entry.key));
    query.addBindValue(text(entry.kind));
    query.addBindValue(QString::fromLatin1(entry.method));
    query.addBindValue(text(entry.path));
    query.addBindValue(entry.body);
    query.addBindValue(text(entry.summary));
    query.addBindValue(entry.createdAt.toUTC().toString(Qt::ISODateWithMs));
    if (!exec(query))
        return false;
    entry.id = query.lastInsertId().toLongLong();
    return true;
}

std::optional<OutboxEntry> OutboxStore::find(const QByteArray &key) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT %1 FROM envios WHERE chave = ?").arg(kColumns));
    query.addBindValue(QString::fromLatin1(key));
    if (!exec(query) || !query.next())
        return std::nullopt;
    return entryOf(query);
}

QList<OutboxEntry> OutboxStore::entries() const
{
    QList<OutboxEntry> found;
    if (!m_open)
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT %1 FROM envios ORDER BY id").arg(kColumns));
    if (!exec(query))
        return found;
    while (query.next())
        found.append(entryOf(query));
    return found;
}

bool OutboxStore::remove(const QByteArray &key)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM envios WHERE chave = ?"));
    query.addBindValue(QString::fromLatin1(key));
    return exec(query);
}
