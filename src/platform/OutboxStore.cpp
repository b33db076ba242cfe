/*
 * Keeps outbox entries in a SQLite file through a Qt SQL connection with a unique name per store,
 * so several stores can be open at once. The constructor opens the file and runs migrate, whose
 * result sets m_open, which gates the other methods; each query looks the connection up by name.
 * Entries go from aguardando to recusado or feito through the mark methods, replace swaps a
 * refused entry for its correction in one transaction, and forgetDone prunes settled ones.
 * Failures are logged under spinwell.outbox and reported as false or empty.
 */
#include "platform/OutboxStore.h"

#include <QAtomicInteger>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

Q_LOGGING_CATEGORY(lcOutbox, "spinwell.outbox")

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    // fetchAndAddRelaxed returns the old value, so the first store's connection is
    // spinwell-outbox-0; the atomic keeps names distinct across threads.
    return QStringLiteral("spinwell-outbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlQuery &query)
{
    // Every failed statement is logged here with the driver's message and then reported as false.
    if (query.exec())
        return true;
    qCWarning(lcOutbox).noquote() << "Falha no armazenamento local de envios:" << query.lastError().text();
    return false;
}

bool run(QSqlDatabase db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        return exec(query);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return exec(query);
}

// Indexed by the State's numeric value, so this order must match Waiting, Refused, Done in the
// enum.
const char *const kStates[] = {"aguardando", "recusado", "feito"};

QString stateText(OutboxEntry::State state)
{
    return QString::fromLatin1(kStates[static_cast<int>(state)]);
}

OutboxEntry::State stateOf(const QString &text)
{
    // Any unknown or empty text reads as Waiting, the same as the column's default.
    if (text == QLatin1String("recusado"))
        return OutboxEntry::State::Refused;
    if (text == QLatin1String("feito"))
        return OutboxEntry::State::Done;
    return OutboxEntry::State::Waiting;
}

QString stamp(const QDateTime &at)
{
    // UTC ISO text with milliseconds has a fixed shape, so comparing the texts in SQL, as
    // forgetDone does, compares the moments.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

OutboxEntry entryOf(const QSqlQuery &row)
{
    OutboxEntry entry;
    // Columns are read by position, so this order must match kColumns.
    entry.id = row.value(0).toLongLong();
    entry.key = row.value(1).toByteArray();
    entry.kind = row.value(2).toString();
    entry.method = row.value(3).toByteArray();
    entry.path = row.value(4).toString();
    entry.body = row.value(5).toByteArray();
    entry.summary = row.value(6).toString();
    entry.createdAt = QDateTime::fromString(row.value(7).toString(), Qt::ISODateWithMs);
    entry.after = row.value(8).toByteArray();
    entry.fill = row.value(9).toString();
    entry.provisional = row.value(10).toInt();
    entry.state = stateOf(row.value(11).toString());
    entry.reason = row.value(12).toString();
    entry.answer = row.value(13).toByteArray();
    // resolvido_em defaults to '', which parses to an invalid QDateTime for an entry still
    // waiting.
    entry.settledAt = QDateTime::fromString(row.value(14).toString(), Qt::ISODateWithMs);
    entry.draft = row.value(15).toByteArray();
    return entry;
}

// SQLite keeps a null QString as NULL; the columns want text.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// Shared by find and entries, so both read the same sixteen columns in the order entryOf expects.
const QString kColumns = QStringLiteral("id, chave, tipo, metodo, caminho, corpo, resumo, criado_em, depois_de, "
                                        "preencher, provisorio, estado, motivo, resposta, resolvido_em, rascunho");

} // namespace

OutboxStore::OutboxStore(const QString &file)
    : m_file(file)
    , m_connection(nextConnectionName())
{
    // Each store registers its own named connection; later methods and the destructor find it by
    // that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    // On failure m_open stays false, and each public operation returns false or empty without
    // touching the database.
    if (!db.open()) {
        qCWarning(lcOutbox).noquote() << "Não foi possível abrir" << file << db.lastError().text();
        return;
    }
    m_open = migrate();
}

// Files written by earlier versions have the first eight columns only.
bool OutboxStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // FULL: a write the user was told is kept is on disk even if the machine
    // loses power right after.
    for (const char *statement :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
          "CREATE TABLE IF NOT EXISTS envios (id INTEGER PRIMARY KEY AUTOINCREMENT, chave TEXT NOT NULL UNIQUE, "
          "tipo TEXT NOT NULL, metodo TEXT NOT NULL, caminho TEXT NOT NULL, corpo BLOB NOT NULL, "
          "resumo TEXT NOT NULL, criado_em TEXT NOT NULL)",
          "CREATE TABLE IF NOT EXISTS envios_numeros (nome TEXT PRIMARY KEY, ultimo INTEGER NOT NULL)"}) {
        // Stops at the first failing statement, and the constructor then leaves the store closed.
        if (!run(db, QString::fromLatin1(statement)))
            return false;
    }
    const QSqlRecord columns = db.record(QStringLiteral("envios"));
    const struct
    {
        const char *name;
        const char *definition;
    } added[] = {{"depois_de", "TEXT NOT NULL DEFAULT ''"},   {"preencher", "TEXT NOT NULL DEFAULT ''"},
                 {"provisorio", "INTEGER NOT NULL DEFAULT 0"}, {"estado", "TEXT NOT NULL DEFAULT 'aguardando'"},
                 {"motivo", "TEXT NOT NULL DEFAULT ''"},       {"resposta", "BLOB NOT NULL DEFAULT ''"},
                 {"resolvido_em", "TEXT NOT NULL DEFAULT ''"},  {"rascunho", "BLOB NOT NULL DEFAULT ''"}};
    // Each added column carries a default, as SQLite requires for a NOT NULL column added to an
    // existing table, so older rows read as waiting with empty extras.
    for (const auto &column : added) {
        if (columns.contains(QString::fromLatin1(column.name)))
            continue;
        // On a partial failure the columns already added stay, and the next start adds only the
        // rest.
        if (!run(db, QStringLiteral("ALTER TABLE envios ADD COLUMN %1 %2")
                         .arg(QString::fromLatin1(column.name), QString::fromLatin1(column.definition))))
            return false;
    }
    return true;
}

OutboxStore::~OutboxStore()
{
    {
        // The inner scope releases this handle before removeDatabase, which expects no copies of
        // the connection to be left in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool OutboxStore::add(OutboxEntry &entry, bool numbered)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The numbering and the insert commit together, so a failed insert does not use up a
    // provisional number.
    db.transaction();
    if (!insert(entry, numbered) || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

bool OutboxStore::insert(OutboxEntry &entry, bool numbered)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (numbered) {
        QSqlQuery number(db);
        // Upsert: the first numbered entry of a file gets 1 and each later one the previous number
        // plus one. The counter row lives apart from the entries, so removing entries never frees
        // a number for reuse.
        if (!run(db, QStringLiteral("INSERT INTO envios_numeros (nome, ultimo) VALUES ('provisorio', 1) "
                                    "ON CONFLICT (nome) DO UPDATE SET ultimo = ultimo + 1")) ||
            !number.prepare(QStringLiteral("SELECT ultimo FROM envios_numeros WHERE nome = 'provisorio'")) ||
            !exec(number) || !number.next())
            return false;
        entry.provisional = number.value(0).toInt();
    }
    QSqlQuery query(db);
    // id comes from AUTOINCREMENT; motivo, resposta and resolvido_em are left at their defaults.
    query.prepare(QStringLiteral("INSERT INTO envios (chave, tipo, metodo, caminho, corpo, resumo, criado_em, "
                                 "depois_de, preencher, provisorio, estado, rascunho) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A key already kept violates the UNIQUE constraint on chave, so exec fails and add returns
    // false.
    query.addBindValue(QString::fromLatin1(entry.key));
    query.addBindValue(text(entry.kind));
    query.addBindValue(text(QString::fromLatin1(entry.method)));
    query.addBindValue(text(entry.path));
    query.addBindValue(entry.body);
    query.addBindValue(text(entry.summary));
    query.addBindValue(stamp(entry.createdAt));
    query.addBindValue(text(QString::fromLatin1(entry.after)));
    query.addBindValue(text(entry.fill));
    query.addBindValue(entry.provisional);
    query.addBindValue(stateText(entry.state));
    // A null draft is stored as an empty blob, since rascunho is NOT NULL.
    query.addBindValue(entry.draft.isNull() ? QByteArray("") : entry.draft);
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
    // Also succeeds when no row has the key, because a DELETE that matches nothing is not an
    // error.
    return m_open && run(QSqlDatabase::database(m_connection, false),
                         QStringLiteral("DELETE FROM envios WHERE chave = ?"), {QString::fromLatin1(key)});
}

bool OutboxStore::markDone(const QByteArray &key, const QByteArray &answer, const QDateTime &at)
{
    // Clears any earlier refusal reason. Like the other updates, this returns true even when no
    // row has the key.
    return m_open &&
           run(QSqlDatabase::database(m_connection, false),
               QStringLiteral("UPDATE envios SET estado = 'feito', resposta = ?, motivo = '', resolvido_em = ? "
                              "WHERE chave = ?"),
               {answer, stamp(at), QString::fromLatin1(key)});
}

bool OutboxStore::markRefused(const QByteArray &key, const QString &reason, const QDateTime &at)
{
    // The earlier answer is kept; only the reason and the settling time change.
    return m_open && run(QSqlDatabase::database(m_connection, false),
                         QStringLiteral("UPDATE envios SET estado = 'recusado', motivo = ?, resolvido_em = ? "
                                        "WHERE chave = ?"),
                         {text(reason), stamp(at), QString::fromLatin1(key)});
}

bool OutboxStore::replace(const QByteArray &refused, OutboxEntry &correction)
{
    const std::optional<OutboxEntry> old = find(refused);
    if (!old)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    // The correction inherits the refused entry's provisional number, and insert is told not to
    // draw a new one.
    correction.provisional = old->provisional;
    // The delete, the insert and the re-pointing run in one transaction. Each entry whose
    // depois_de named the refused key now names the correction's key; for example, a payment
    // waiting on refused order A then waits on its correction B.
    const bool done =
        run(db, QStringLiteral("DELETE FROM envios WHERE chave = ?"), {QString::fromLatin1(refused)}) &&
        insert(correction, false) &&
        run(db, QStringLiteral("UPDATE envios SET depois_de = ? WHERE depois_de = ?"),
            {QString::fromLatin1(correction.key), QString::fromLatin1(refused)});
    // A failed step or a failed commit rolls all three back, leaving the refused entry in place.
    if (!done || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

void OutboxStore::forgetDone(const QDateTime &before)
{
    // Removes feito rows settled before the moment unless an unfinished row names them in
    // depois_de; a failure is only logged.
    if (m_open)
        run(QSqlDatabase::database(m_connection, false),
            QStringLiteral("DELETE FROM envios WHERE estado = 'feito' AND resolvido_em < ? AND chave NOT IN "
                           "(SELECT depois_de FROM envios WHERE estado <> 'feito')"),
            {stamp(before)});
}
