/*
 * Writes one page of the customer change feed after the number since. write() reads the next
 * changed numbers and the next removal numbers, merges them in number order up to limit, and notes
 * the highest number it takes as upTo. writeRecords then writes every changed record in (since,
 * upTo] together with its addresses and price-table links. The object it writes holds clientes,
 * removidos, versao (set to upTo) and haMais.
 */
#include "resources/ClienteFeed.h"

#include "http/JsonWriter.h"
#include "platform/Sql.h"
#include "resources/ClienteRecord.h"

#include <QList>

ClienteFeed::ClienteFeed(QSqlDatabase &db, qint64 companyId)
    : m_db(db)
    , m_companyId(companyId)
{
}

void ClienteFeed::write(qint64 since, int limit, JsonWriter &out)
{
    // The next numbers of both kinds of change, one more than a page of each
    // so that what remains can be told; the page takes the lowest `limit`.
    QList<qint64> changed;
    // Each customer carries one number, so these are the next changed customers in number order.
    QSqlQuery numbers = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT versao FROM clientes WHERE cod_empresa = ? AND versao > ? ORDER BY versao LIMIT ?"),
        {m_companyId, since, limit + 1});
    while (numbers.next())
        changed << numbers.value(0).toLongLong();
    numbers.finish();

    // A full copy has nothing to remove.
    QList<std::pair<qint64, qint64>> removed; // number, key
    // With since at 0 every current customer is sent, so deletions from before that point are not
    // needed.
    if (since > 0) {
        QSqlQuery removals =
            Sql::exec(m_db,
                      QStringLiteral("SELECT versao, cod_cliente FROM clientes_removidos"
                                     " WHERE cod_empresa = ? AND versao > ? ORDER BY versao LIMIT ?"),
                      {m_companyId, since, limit + 1});
        while (removals.next())
            removed.append({removals.value(0).toLongLong(), removals.value(1).toLongLong()});
    }

    qsizetype nextChanged = 0;
    qsizetype nextRemoved = 0;
    qint64 upTo = since;
    // Merges the two sorted lists. Example: limit 2, changed [5, 7, 9] and removed [6] take 5 and
    // then 6, so upTo is 6 and haMais is true.
    for (int taken = 0; taken < limit; ++taken) {
        const bool haveChanged = nextChanged < changed.size();
        const bool haveRemoved = nextRemoved < removed.size();
        if (haveChanged && (!haveRemoved || changed.at(nextChanged) < removed.at(nextRemoved).first))
            upTo = changed.at(nextChanged++);
        else if (haveRemoved)
            upTo = removed.at(nextRemoved++).first;
        else
            break;
    }
    // Either list having anything left over shows that more changes follow upTo.
    const bool more = nextChanged < changed.size() || nextRemoved < removed.size();

    out.beginObject().key("clientes").beginArray();
    // The taken changes are exactly the changed numbers in (since, upTo], because both lists are
    // sorted.
    if (nextChanged > 0)
        writeRecords(since, upTo, out);
    out.endArray().key("removidos").beginArray();
    for (qsizetype i = 0; i < nextRemoved; ++i)
        out.value(removed.at(i).second);
    // Without any changes, versao echoes since and haMais is false.
    out.endArray().member("versao", upTo).member("haMais", more).endObject();
}

// Reads the three result sets side by side. All of them are ordered by versao, and each customer
// has its own number, so a customer's addresses and links are the rows of the other two results
// that carry its versao.
void ClienteFeed::writeRecords(qint64 after, qint64 upTo, JsonWriter &out)
{
    // Three statements over the same range of numbers, each in number order,
    // read side by side: a customer's addresses and links are the rows of
    // the other two that carry its number.
    const QVariantList range{m_companyId, after, upTo};
    const QString inRange = QStringLiteral("c.cod_empresa = ? AND c.versao > ? AND c.versao <= ?");
    QSqlQuery records = Sql::exec(
        m_db,
        QStringLiteral("SELECT c.versao, c.cod_cliente, %1 FROM clientes c WHERE %2 ORDER BY c.versao")
            .arg(ClienteRecord::columns(), inRange),
        range);
    QSqlQuery enderecos = Sql::exec(
        m_db,
        QStringLiteral("SELECT c.versao, %1 FROM clientes c JOIN enderecos e ON e.cod_cliente = c.cod_cliente"
                       " WHERE %2 ORDER BY c.versao, e.cod_endereco")
            .arg(ClienteRecord::enderecoColumns(), inRange),
        range);
    QSqlQuery links = Sql::exec(
        m_db,
        QStringLiteral("SELECT c.versao, %1 FROM clientes c JOIN cliente_tabelacoes ct ON ct.cod_cliente ="
                       " c.cod_cliente JOIN tabelacoes t ON t.cod_tabelacao = ct.cod_tabelacao"
                       " WHERE %2 ORDER BY c.versao, %3")
            .arg(ClienteRecord::linkColumns(), inRange, ClienteRecord::linkOrder()),
        range);

    // Each cursor starts on its first row. A false means that list is empty for the whole range.
    bool moreEnderecos = enderecos.next();
    bool moreLinks = links.next();
    while (records.next()) {
        const qint64 versao = records.value(0).toLongLong();
        const qint64 codCliente = records.value(1).toLongLong();
        ClienteRecord::openRecord(out, codCliente, records, 2);
        out.key("lstEnderecos").beginArray();
        // Consumes address rows while they carry this customer's number, which leaves the cursor
        // on the next customer's first row.
        for (; moreEnderecos && enderecos.value(0).toLongLong() == versao; moreEnderecos = enderecos.next())
            ClienteRecord::writeEndereco(out, codCliente, enderecos, 1);
        out.endArray().key("lstTabelacoes").beginArray();
        for (; moreLinks && links.value(0).toLongLong() == versao; moreLinks = links.next())
            ClienteRecord::writeLink(out, codCliente, links, 1);
        out.endArray().endObject();
    }
}
