/*
 * Writes and reads the pedido_alteracoes rows of an order. record inserts one change at once,
 * recordOpening builds a single multi-row insert for a new order's opening values, and timeline
 * and history read the rows back as JSON. Every write stamps alterado_em in whole seconds from the
 * injected clock. Readers order by id_alteracao, so rows come newest first even within one second.
 * The database and clock are held by reference and must outlive the object.
 */
#include "orders/ChangeLog.h"

#include "orders/OrderCodes.h"
#include "platform/Clock.h"
#include "platform/Sql.h"
#include "platform/WriteBatch.h"

#include <QDateTime>
#include <QJsonObject>

ChangeLog::ChangeLog(QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

// Runs immediately through Sql::exec; unlike recordOpening it cannot join a WriteBatch.
void ChangeLog::record(qint64 idPedido, const QString &type, const QString &oldValue, const QString &newValue,
                       const QString &note, const QString &user)
{
    Sql::exec(m_db,
              QStringLiteral("INSERT INTO pedido_alteracoes (id_pedido, tipo_alteracao, valor_anterior, "
                             "valor_novo, observacao, usuario, alterado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {idPedido, type, oldValue, newValue, note, user, m_clock.nowSeconds()});
}

void ChangeLog::recordOpening(qint64 idPedido, const QList<Opening> &values, const QString &note,
                              const QString &user, WriteBatch *batch)
{
    // An empty list writes nothing, which avoids an INSERT with no VALUES groups.
    if (values.isEmpty())
        return;
    // One timestamp for all rows, so the opening changes share the same alterado_em.
    const qint64 when = m_clock.nowSeconds();
    QVariantList binds;
    for (const Opening &opening : values)
        binds << idPedido << opening.type << QString() << opening.value << note << user << when;
    // now is built either way, and now.run() is called either way; with a batch the insert goes to
    // the caller's batch instead and runs when the caller runs it.
    WriteBatch now(m_db);
    WriteBatch &writes = batch ? *batch : now;
    // Example: three openings give "VALUES (?, …), (?, …), (?, …)" with 21 binds.
    writes.add(QStringLiteral("INSERT INTO pedido_alteracoes (id_pedido, tipo_alteracao, valor_anterior, "
                              "valor_novo, observacao, usuario, alterado_em) VALUES ") +
                   QStringList(values.size(), QStringLiteral("(?, ?, ?, ?, ?, ?, ?)")).join(QStringLiteral(", ")),
               binds);
    now.run();
}

// For each type, the outer filter keeps only the row with the highest id, and correlated
// subqueries add that type's change count and its distinct users. %1 is STRING_AGG on Postgres and
// GROUP_CONCAT otherwise; both yield a comma-separated text.
QJsonArray ChangeLog::timeline(qint64 idPedido)
{
    // The latest change of each type carries the current value; the id breaks
    // ties between changes made within the same second.
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT a.tipo_alteracao, a.valor_novo, a.alterado_em,"
            " (SELECT COUNT(*) FROM pedido_alteracoes c WHERE c.id_pedido = a.id_pedido AND c.tipo_alteracao "
            "= a.tipo_alteracao),"
            " (SELECT %1 FROM pedido_alteracoes u WHERE u.id_pedido = "
            "a.id_pedido AND u.tipo_alteracao = a.tipo_alteracao)"
            " FROM pedido_alteracoes a WHERE a.id_pedido = ? AND a.id_alteracao = (SELECT "
            "MAX(l.id_alteracao) "
            "FROM pedido_alteracoes l"
            " WHERE l.id_pedido = a.id_pedido AND l.tipo_alteracao = a.tipo_alteracao)"
            " ORDER BY a.id_alteracao DESC")
            .arg(Sql::isPostgres(m_db) ? QStringLiteral("STRING_AGG(DISTINCT u.usuario, ',')")
                                       : QStringLiteral("GROUP_CONCAT(DISTINCT u.usuario)")),
        {idPedido});
    QJsonArray lines;
    while (query.next()) {
        const QString type = query.value(0).toString();
        QJsonArray users;
        // SkipEmptyParts turns an empty or null aggregate into an empty users array.
        for (const QString &user : query.value(4).toString().split(u',', Qt::SkipEmptyParts))
            users.append(user);
        lines.append(QJsonObject{{"tipoAlteracao", type},
                                 {"descricaoTipo", OrderCodes::changeTypeText(type)},
                                 {"valorAtual", query.value(1).toString()},
                                 {"ultimaAlteracao", Clock::iso(query.value(2).toLongLong())},
                                 {"totalAlteracoes", query.value(3).toLongLong()},
                                 {"usuariosEnvolvidos", users}});
    }
    return lines;
}

// rol is not queried; it is copied into every returned object.
QJsonArray ChangeLog::history(qint64 idPedido, qint64 rol, const QString &type)
{
    QString statement =
        QStringLiteral("SELECT tipo_alteracao, valor_anterior, valor_novo, observacao, usuario, "
                       "alterado_em FROM pedido_alteracoes WHERE id_pedido = ?");
    QVariantList binds{idPedido};
    // Only a non-empty type adds the filter and its bind, so binds always match the placeholders.
    if (!type.isEmpty()) {
        statement += QStringLiteral(" AND tipo_alteracao = ?");
        binds << type;
    }
    QSqlQuery query = Sql::exec(m_db, statement + QStringLiteral(" ORDER BY id_alteracao DESC"), binds);
    const qint64 now = m_clock.nowSeconds();
    QJsonArray changes;
    while (query.next()) {
        // Example: a change 5400 s ago gives 5400/360 = 15 tenths, shown as 1.5; a timestamp in
        // the future is clamped to 0.
        const qint64 at = query.value(5).toLongLong();
        // Whole tenths of an hour, so the figure needs no float arithmetic.
        const qint64 tenths = std::max<qint64>(0, now - at) / 360;
        // Formatted in the server process's local time, while dataAlteracao stays ISO through
        // Clock::iso.
        const QString shown = QDateTime::fromSecsSinceEpoch(at, Qt::UTC)
                                  .toLocalTime()
                                  .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        changes.append(QJsonObject{{"rol", rol},
                                   {"tipoAlteracao", query.value(0).toString()},
                                   {"valorAnterior", query.value(1).toString()},
                                   {"valorNovo", query.value(2).toString()},
                                   {"observacao", query.value(3).toString()},
                                   {"usuario", query.value(4).toString()},
                                   {"dataAlteracao", Clock::iso(at)},
                                   {"dataFormatada", shown},
                                   {"horasDesdeAlteracao", static_cast<double>(tenths) / 10.0}});
    }
    return changes;
}
