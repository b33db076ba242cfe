/*
 * Keeps the counter copy in SQLite through a connection of its own, named uniquely per store. The
 * constructor opens the file and creates the tables and index; if any step fails m_open stays
 * false, and then every read returns empty or none and every write false. Writes that touch
 * several rows go through inTransaction, so a failing row rolls back the rest, and the customer
 * change cursor and last refresh time live as text in copia_estado.
 */
#include "platform/CounterCopyStore.h"

#include <QAtomicInteger>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

Q_LOGGING_CATEGORY(lcCounterCopy, "spinwell.copy")

namespace {

QString nextConnectionName()
{
    // Qt keeps one connection per name, so each store takes the next number, spinwell-copy-0 and
    // then spinwell-copy-1, and the atomic counter keeps two threads from taking the same one.
    static QAtomicInteger<int> counter;
    return QStringLiteral("spinwell-copy-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    // Logs the driver's message and reports failure; callers stop at the first false.
    qCWarning(lcCounterCopy).noquote() << "Falha na cópia local do balcão:" << query.lastError().text();
    return false;
}

bool exec(QSqlQuery &query, const QString &statement)
{
    // A failed prepare returns false without running and without a log line.
    return query.prepare(statement) && exec(query);
}

// SQLite keeps a null QString as NULL; the columns want text.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

const QString kVersao = QStringLiteral("clientes_versao");
const QString kAtualizadoEm = QStringLiteral("atualizado_em");

bool insertClientes(QSqlDatabase db, const QList<CounterCopyStore::ClienteEntry> &entries)
{
    QSqlQuery query(db);
    // Prepared once and run per row; OR REPLACE means an entry whose cod is already stored
    // overwrites that row instead of failing.
    if (!query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO copia_clientes (cod, nome, chave, cpf, cnpj, telefones, ativo, registro) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return false;
    for (const CounterCopyStore::ClienteEntry &entry : entries) {
        const CounterCopyStore::ClienteRow &row = entry.row;
        query.addBindValue(row.cod);
        query.addBindValue(text(row.nome));
        query.addBindValue(text(row.chave));
        query.addBindValue(text(row.cpf));
        query.addBindValue(text(row.cnpj));
        query.addBindValue(text(row.telefones));
        query.addBindValue(row.ativo ? 1 : 0);
        query.addBindValue(entry.registro);
        // The first failing row ends the loop; the caller's transaction then undoes the rows
        // already written.
        if (!exec(query))
            return false;
    }
    return true;
}

bool insertRecords(QSqlDatabase db, const QString &table, const QList<CounterCopyStore::Record> &records)
{
    QSqlQuery query(db);
    // The table is emptied first, so the records replace it whole; the name is spliced into the
    // text because a bound value cannot name a table, and only fixed names reach here.
    if (!exec(query, QStringLiteral("DELETE FROM %1").arg(table)))
        return false;
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (cod, registro) VALUES (?, ?)").arg(table)))
        return false;
    for (const CounterCopyStore::Record &record : records) {
        query.addBindValue(record.cod);
        query.addBindValue(record.registro);
        if (!exec(query))
            return false;
    }
    return true;
}

} // namespace

CounterCopyStore::CounterCopyStore(const QString &file)
    : m_connection(nextConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    // On failure the store stays closed; the destructor still removes the connection.
    if (!db.open()) {
        qCWarning(lcCounterCopy).noquote() << "Não foi possível abrir" << file << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    // NORMAL: a copy that loses its last changes to a power cut is read
    // again from the server; nothing the user typed is kept here.
    for (const char *statement :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
          "CREATE TABLE IF NOT EXISTS copia_clientes (cod INTEGER PRIMARY KEY, nome TEXT NOT NULL, "
          "chave TEXT NOT NULL, cpf TEXT NOT NULL, cnpj TEXT NOT NULL, telefones TEXT NOT NULL, ativo INTEGER NOT NULL, "
          "registro BLOB NOT NULL)",
          "CREATE INDEX IF NOT EXISTS copia_clientes_chave ON copia_clientes (chave, cod)",
          "CREATE TABLE IF NOT EXISTS copia_produtos (cod INTEGER PRIMARY KEY, registro BLOB NOT NULL)",
          "CREATE TABLE IF NOT EXISTS copia_tabelas (cod INTEGER PRIMARY KEY, registro BLOB NOT NULL)",
          "CREATE TABLE IF NOT EXISTS copia_estado (chave TEXT PRIMARY KEY, valor TEXT NOT NULL)"}) {
        // A failing statement leaves m_open false, even if earlier tables were created.
        if (!exec(query, QString::fromLatin1(statement)))
            return;
    }
    m_open = true;
}

CounterCopyStore::~CounterCopyStore()
{
    {
        // The handle lives in its own block so it is gone before removeDatabase, which otherwise
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool CounterCopyStore::inTransaction(const std::function<bool()> &work)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    // Work that returns false, or a commit that fails, is rolled back, so nothing partial stays.
    if (work() && db.commit())
        return true;
    db.rollback();
    return false;
}

QList<CounterCopyStore::ClienteRow> CounterCopyStore::clienteRows() const
{
    QList<ClienteRow> rows;
    if (!m_open)
        return rows;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // Rows with the same chave come out by cod, the order the chave index holds.
    if (!exec(query, QStringLiteral("SELECT cod, nome, chave, cpf, cnpj, telefones, ativo FROM copia_clientes "
                                    "ORDER BY chave, cod")))
        return rows;
    while (query.next()) {
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                     query.value(6).toInt() != 0});
    }
    return rows;
}

std::optional<QByteArray> CounterCopyStore::clienteRecord(int cod) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT registro FROM copia_clientes WHERE cod = ?"));
    query.addBindValue(cod);
    // None both when the query fails and when no customer has that cod.
    if (!exec(query) || !query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

bool CounterCopyStore::updateClientes(const QList<ClienteEntry> &entries, const QList<int> &removed,
                                      std::optional<qint64> versao)
{
    return inTransaction([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!insertClientes(db, entries))
            return false;
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("DELETE FROM copia_clientes WHERE cod = ?")))
            return false;
        // Removals run after the inserts, so a cod present in both lists ends up deleted.
        for (int cod : removed) {
            query.addBindValue(cod);
            if (!exec(query))
                return false;
        }
        // Without a versao the cursor keeps its stored value.
        return !versao || setState(kVersao, QString::number(*versao));
    });
}

bool CounterCopyStore::replaceClientes(const QList<ClienteEntry> &entries, qint64 versao)
{
    return inTransaction([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery query(db);
        // Everything is deleted before the new set goes in, inside one transaction, so a failure
        // leaves the old customers and cursor.
        return exec(query, QStringLiteral("DELETE FROM copia_clientes")) && insertClientes(db, entries)
               && setState(kVersao, QString::number(versao));
    });
}

qint64 CounterCopyStore::clientesVersao() const
{
    // No stored cursor gives an empty text, which converts to 0.
    return state(kVersao).value_or(QString()).toLongLong();
}

QList<CounterCopyStore::Record> CounterCopyStore::records(const QString &table) const
{
    QList<Record> found;
    if (!m_open)
        return found;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!exec(query, QStringLiteral("SELECT cod, registro FROM %1 ORDER BY cod").arg(table)))
        return found;
    while (query.next())
        found.append({query.value(0).toInt(), query.value(1).toByteArray()});
    return found;
}

QList<CounterCopyStore::Record> CounterCopyStore::produtos() const
{
    return records(QStringLiteral("copia_produtos"));
}

QList<CounterCopyStore::Record> CounterCopyStore::tabelas() const
{
    return records(QStringLiteral("copia_tabelas"));
}

bool CounterCopyStore::replaceCatalogo(const QList<Record> &produtos, const QList<Record> &tabelas)
{
    return inTransaction([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // A failure in either table rolls back both, so products and price tables come from the
        // same refresh.
        return insertRecords(db, QStringLiteral("copia_produtos"), produtos)
               && insertRecords(db, QStringLiteral("copia_tabelas"), tabelas);
    });
}

QDateTime CounterCopyStore::refreshedAt() const
{
    const std::optional<QString> when = state(kAtualizadoEm);
    // Stored in UTC with milliseconds; a missing or unreadable value gives an invalid QDateTime.
    return when ? QDateTime::fromString(*when, Qt::ISODateWithMs) : QDateTime();
}

bool CounterCopyStore::setRefreshedAt(const QDateTime &when)
{
    // The m_open check is here because setState has none of its own.
    return m_open && setState(kAtualizadoEm, when.toUTC().toString(Qt::ISODateWithMs));
}

std::optional<QString> CounterCopyStore::state(const QString &key) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT valor FROM copia_estado WHERE chave = ?"));
    query.addBindValue(key);
    if (!exec(query) || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

bool CounterCopyStore::setState(const QString &key, const QString &value)
{
    // Does not check m_open: callers reach it only through inTransaction or setRefreshedAt, which
    // do.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO copia_estado (chave, valor) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(value);
    return exec(query);
}
