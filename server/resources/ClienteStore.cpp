/*
 * Reads, writes and validates customers of one company on the caller's connection. parse() turns a
 * request body into an Input and enforces the rules for default addresses and price tables.
 * create, update and remove stamp a change number through ClienteChanges in the same transaction
 * as the write. On PostgreSQL, create puts every write into one statement. write() reads a record
 * back in one statement, in the JSON shape of ClienteRecord.
 */
#include "resources/ClienteStore.h"

#include "http/HttpError.h"
#include "http/JsonBody.h"
#include "http/JsonWriter.h"
#include "platform/Sql.h"
#include "resources/ClienteChanges.h"
#include "resources/ClienteRecord.h"

#include <QDate>
#include <QJsonDocument>
#include <QSet>

namespace {
const QSet<QString> kYesNo{QStringLiteral("Y"), QStringLiteral("N")};
// The 27 state codes accepted for an address uf. An empty uf is the default.
const QSet<QString> kStates{
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
    QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
    QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
    QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};

// Refuses a list item that is not an object with a 400 that names the list.
QJsonObject objectAt(const QJsonArray &list, qsizetype index, const QString &listName)
{
    if (!list.at(index).isObject())
        throw HttpError::badRequest(QStringLiteral("Cada item de %1 deve ser um objeto.").arg(listName));
    return list.at(index).toObject();
}
} // namespace

// creating changes the rules. Only a create reads creditos, forces address keys to 0 and requires
// both lists to be sent. On an update a list left out stays unset, and update() then leaves those
// rows as they are.
ClienteStore::Input ClienteStore::parse(const JsonFields &body, bool creating)
{
    Input input;
    input.nome = body.requiredText(QStringLiteral("nome"));
    input.celular = body.requiredText(QStringLiteral("celular"), 30);
    input.telefone = body.optionalText(QStringLiteral("telefone"), 30);
    input.email = body.optionalText(QStringLiteral("email"), 200);
    input.cpf = body.digits(QStringLiteral("cpf"), 11);
    input.cnpj = body.digits(QStringLiteral("cnpj"), 14);
    input.flgTipoCliente = body.code(QStringLiteral("flgTipoCliente"),
                                     {QStringLiteral("F"), QStringLiteral("J")}, QStringLiteral("F"));
    input.isActive = body.code(QStringLiteral("isActive"), kYesNo, QStringLiteral("Y"));
    // Only the date part is kept, so "1990-05-17T00:00:00" becomes "1990-05-17" before the ISO
    // check.
    input.dtaNascimento = body.optionalText(QStringLiteral("dtaNascimento"), 30).left(10);
    if (!input.dtaNascimento.isEmpty() && !QDate::fromString(input.dtaNascimento, Qt::ISODate).isValid())
        throw HttpError::badRequest(
            QStringLiteral("O campo dtaNascimento deve ser uma data no formato AAAA-MM-DD."));
    if (creating) {
        // A missing creditos becomes 0. A negative value is refused.
        input.creditos = body.money(QStringLiteral("creditos")).value_or(0);
        if (input.creditos < 0)
            throw HttpError::badRequest(QStringLiteral("O campo creditos não pode ser negativo."));
    }

    if (body.has(QStringLiteral("lstEnderecos")) || creating) {
        const QJsonArray list = body.list(QStringLiteral("lstEnderecos"));
        QList<Endereco> enderecos;
        int defaults = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JsonFields item(objectAt(list, i, QStringLiteral("lstEnderecos")));
            Endereco e;
            e.codEndereco = creating ? 0 : item.integer(QStringLiteral("codEndereco"), 0);
            e.logradouro = item.optionalText(QStringLiteral("logradouro"));
            e.numero = item.optionalText(QStringLiteral("numero"), 15);
            e.bairro = item.optionalText(QStringLiteral("bairro"), 100);
            e.cidade = item.optionalText(QStringLiteral("cidade"), 100);
            e.uf = item.code(QStringLiteral("uf"), kStates, QString());
            e.cep = item.digits(QStringLiteral("cep"), 8);
            e.complemento = item.optionalText(QStringLiteral("complemento"));
            e.flgEnderecoPadrao = item.code(QStringLiteral("flgEnderecoPadrao"), kYesNo, QStringLiteral("N"));
            e.isActive = item.code(QStringLiteral("isActive"), kYesNo, QStringLiteral("Y"));
            defaults += e.flgEnderecoPadrao == u"Y" ? 1 : 0;
            enderecos << e;
        }
        // An empty address list is allowed. Any other list needs exactly one default address.
        if (!enderecos.isEmpty() && defaults != 1)
            throw HttpError::badRequest(QStringLiteral("O cliente deve ter exatamente um endereço padrão."));
        input.enderecos = enderecos;
    }

    if (body.has(QStringLiteral("lstTabelacoes")) || creating) {
        const QJsonArray list = body.list(QStringLiteral("lstTabelacoes"));
        QList<Link> links;
        QSet<qint64> seen;
        int defaults = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JsonFields item(objectAt(list, i, QStringLiteral("lstTabelacoes")));
            Link link{item.integer(QStringLiteral("codTabelacao"), 0),
                      item.code(QStringLiteral("flgPadrao"), kYesNo, QStringLiteral("N"))};
            // A missing codTabelacao reads as 0 and is refused, as is a price table sent twice.
            if (link.codTabelacao <= 0 || seen.contains(link.codTabelacao))
                throw HttpError::badRequest(
                    QStringLiteral("Cada tabela de preço deve ser informada uma única vez, com seu código."));
            seen.insert(link.codTabelacao);
            defaults += link.flgPadrao == u"Y" ? 1 : 0;
            links << link;
        }
        // Unlike addresses, a sent price-table list can never be empty.
        if (links.isEmpty() || defaults != 1)
            throw HttpError::badRequest(
                QStringLiteral("O cliente deve ter ao menos uma tabela de preço e exatamente uma padrão."));
        input.links = links;
    }
    return input;
}

ClienteStore::ClienteStore(QSqlDatabase &db, qint64 companyId)
    : m_db(db)
    , m_companyId(companyId)
{
}

// Limited to the company, so another company's customer gets the same 404 as a missing one.
void ClienteStore::requireExists(qint64 codCliente)
{
    QSqlQuery query =
        Sql::exec(m_db, QStringLiteral("SELECT 1 FROM clientes WHERE cod_cliente = ? AND cod_empresa = ?"),
                  {codCliente, m_companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Cliente não encontrado."));
}

qint64 ClienteStore::create(const Input &input, const QString &by)
{
    if (Sql::isPostgres(m_db))
        return createInOneStatement(input, by);
    // The number is taken first so that the insert can store it.
    const qint64 versao = ClienteChanges(m_db, m_companyId).reserve();
    QSqlQuery insert = Sql::exec(
        m_db,
        QStringLiteral(
            "INSERT INTO clientes (cod_empresa, nome, telefone, celular, email, cpf, cnpj, flg_tipo_cliente,"
            " creditos, dta_nascimento, is_active, created_at, updated_by, versao)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_cliente"),
        {m_companyId, input.nome, input.telefone, input.celular, input.email, input.cpf, input.cnpj,
         input.flgTipoCliente, input.creditos, input.dtaNascimento, input.isActive, Sql::now(), by, versao});
    const qint64 codCliente = Sql::insertedId(insert);
    // A new customer has no addresses or links to match or replace.
    insertEnderecos(codCliente, *input.enderecos);
    insertLinks(codCliente, *input.links);
    return codCliente;
}

qint64 ClienteStore::createInOneStatement(const Input &input, const QString &by)
{
    // The change number, the record, its addresses and its price-table
    // links, one write each, chained in one statement: on PostgreSQL every statement is a round
    // trip. A link is only written for a price table of the company (the
    // insert takes it from there, and the foreign key holds it until the
    // transaction ends); the answer names the links written, so that one
    // missing can be told and the caller's transaction rolled back.
    QVariantList binds{m_companyId, 1, 1, m_companyId, input.nome, input.telefone, input.celular, input.email, input.cpf,
                       input.cnpj, input.flgTipoCliente, input.creditos, input.dtaNascimento, input.isActive,
                       Sql::now(), by};
    QString statement =
        QStringLiteral("WITH v AS (%1), c AS (INSERT INTO clientes (cod_empresa, nome, telefone, celular, email,"
                       " cpf, cnpj, flg_tipo_cliente, creditos, dta_nascimento, is_active, created_at, updated_by,"
                       " versao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT ultima_versao FROM v))"
                       " RETURNING cod_cliente)")
            .arg(ClienteChanges::reserveStatement());
    // The addresses part is added only when there are addresses.
    if (!input.enderecos->isEmpty()) {
        statement += QStringLiteral(
                         ", e AS (INSERT INTO enderecos (logradouro, numero, bairro, cidade, uf, cep, complemento,"
                         " flg_endereco_padrao, is_active, cod_cliente)"
                         " SELECT v.logradouro, v.numero, v.bairro, v.cidade, v.uf, v.cep, v.complemento,"
                         " v.padrao, v.ativo, c.cod_cliente FROM c, (VALUES %1)"
                         " v (n, logradouro, numero, bairro, cidade, uf, cep, complemento, padrao, ativo)"
                         // In the order sent, so that their keys follow it as separate inserts' did.
                         " ORDER BY v.n)")
                         .arg(QStringList(input.enderecos->size(),
                                          QStringLiteral("(CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS TEXT),"
                                                         " CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT),"
                                                         " CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT),"
                                                         " CAST(? AS TEXT))"))
                                  .join(QStringLiteral(", ")));
        int n = 0;
        for (const Endereco &e : *input.enderecos)
            binds << ++n << e.logradouro << e.numero << e.bairro << e.cidade << e.uf << e.cep << e.complemento
                  << e.flgEnderecoPadrao << e.isActive;
    }
    // The join drops any code that is not one of the company's price tables. The final SELECT
    // returns one row per link written, or a single row with a NULL table when none was written.
    statement += QStringLiteral(
                     ", l AS (INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao)"
                     " SELECT c.cod_cliente, t.cod_tabelacao, v.flg FROM c, (VALUES %1) v (cod, flg)"
                     " JOIN tabelacoes t ON t.cod_tabelacao = v.cod AND t.cod_empresa = ? RETURNING cod_tabelacao)"
                     " SELECT c.cod_cliente, l.cod_tabelacao FROM c LEFT JOIN l ON TRUE")
                     .arg(QStringList(input.links->size(), QStringLiteral("(CAST(? AS BIGINT), CAST(? AS TEXT))"))
                              .join(QStringLiteral(", ")));
    for (const Link &link : *input.links)
        binds << link.codTabelacao << link.flgPadrao;
    // Bound last because the t.cod_empresa = ? placeholder comes after all the VALUES
    // placeholders.
    binds << m_companyId;

    QSqlQuery inserted = Sql::exec(m_db, statement, binds);
    if (!inserted.next())
        throw SqlFailure("a customer insert returned no key");
    const qint64 codCliente = inserted.value(0).toLongLong();
    QSet<qint64> linked;
    // do/while because next() above already moved to the first row.
    do {
        if (!inserted.value(1).isNull())
            linked.insert(inserted.value(1).toLongLong());
    } while (inserted.next());
    // A link missing from the result throws a 400. The caller's transaction must then be rolled
    // back, because the customer row was already inserted.
    for (const Link &link : *input.links) {
        if (!linked.contains(link.codTabelacao))
            throw HttpError::badRequest(
                QStringLiteral("Tabela de preço %1 não encontrada.").arg(link.codTabelacao));
    }
    return codCliente;
}

void ClienteStore::update(qint64 codCliente, const Input &input, const QString &by)
{
    requireExists(codCliente);
    // creditos and created_at are left unchanged, since parse() does not read them for an update.
    const qint64 versao = ClienteChanges(m_db, m_companyId).reserve();
    Sql::exec(m_db,
              QStringLiteral(
                  "UPDATE clientes SET nome = ?, telefone = ?, celular = ?, email = ?, cpf = ?, cnpj = ?,"
                  " flg_tipo_cliente = ?, dta_nascimento = ?, is_active = ?, updated_at = ?, updated_by = ?,"
                  " versao = ? WHERE cod_cliente = ? AND cod_empresa = ?"),
              {input.nome, input.telefone, input.celular, input.email, input.cpf, input.cnpj,
               input.flgTipoCliente, input.dtaNascimento, input.isActive, Sql::now(), by, versao, codCliente,
               m_companyId});
    if (input.enderecos)
        writeEnderecos(codCliente, *input.enderecos);
    if (input.links) {
        // The links are replaced as a whole: all are deleted, then the sent list is inserted and
        // checked.
        Sql::exec(m_db, QStringLiteral("DELETE FROM cliente_tabelacoes WHERE cod_cliente = ?"), {codCliente});
        insertLinks(codCliente, *input.links);
    }
}

// Example: stored {4, 5} and a sent list [4, new] delete 5, update 4 and insert the new address. A
// key that is not stored, or is sent twice, is refused with a 400.
void ClienteStore::writeEnderecos(qint64 codCliente, const QList<Endereco> &enderecos)
{
    QSet<qint64> stored;
    QSqlQuery existing = Sql::exec(
        m_db, QStringLiteral("SELECT cod_endereco FROM enderecos WHERE cod_cliente = ?"), {codCliente});
    while (existing.next())
        stored.insert(existing.value(0).toLongLong());

    QSet<qint64> kept;
    QList<Endereco> added;
    for (const Endereco &e : enderecos) {
        if (e.codEndereco > 0) {
            if (!stored.contains(e.codEndereco) || kept.contains(e.codEndereco))
                throw HttpError::badRequest(
                    QStringLiteral("Endereço %1 não pertence a este cliente.").arg(e.codEndereco));
            kept.insert(e.codEndereco);
        } else {
            added << e;
        }
    }
    // Deletions run before the updates and inserts.
    for (const qint64 cod : std::as_const(stored)) {
        if (!kept.contains(cod))
            Sql::exec(m_db, QStringLiteral("DELETE FROM enderecos WHERE cod_endereco = ?"), {cod});
    }
    for (const Endereco &e : enderecos) {
        if (e.codEndereco <= 0)
            continue;
        Sql::exec(m_db,
                  QStringLiteral(
                      "UPDATE enderecos SET logradouro = ?, numero = ?, bairro = ?, cidade = ?, uf = ?, "
                      "cep = ?,"
                      " complemento = ?, flg_endereco_padrao = ?, is_active = ? WHERE cod_endereco = ?"),
                  {e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.cep, e.complemento, e.flgEnderecoPadrao,
                   e.isActive, e.codEndereco});
    }
    insertEnderecos(codCliente, added);
}

// One INSERT per address, in list order.
void ClienteStore::insertEnderecos(qint64 codCliente, const QList<Endereco> &enderecos)
{
    for (const Endereco &e : enderecos) {
        Sql::exec(m_db,
                  QStringLiteral(
                      "INSERT INTO enderecos (logradouro, numero, bairro, cidade, uf, cep, complemento,"
                      " flg_endereco_padrao, is_active, cod_cliente) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.cep, e.complemento, e.flgEnderecoPadrao,
                   e.isActive, codCliente});
    }
}

void ClienteStore::insertLinks(qint64 codCliente, const QList<Link> &links)
{
    // The price table must be one of the company's: the insert takes it from
    // there, in the same statement that checks it (and, through the foreign
    // key, holds it until the transaction ends).
    for (const Link &link : links) {
        QSqlQuery inserted = Sql::exec(
            m_db,
            QStringLiteral("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao)"
                           " SELECT ?, cod_tabelacao, ? FROM tabelacoes WHERE cod_tabelacao = ? AND cod_empresa = ?"),
            {codCliente, link.flgPadrao, link.codTabelacao, m_companyId});
        // Only one of the company's price tables produces a row. No affected row means an unknown
        // table or another company's table.
        if (inserted.numRowsAffected() != 1)
            throw HttpError::badRequest(
                QStringLiteral("Tabela de preço %1 não encontrada.").arg(link.codTabelacao));
    }
}

void ClienteStore::remove(qint64 codCliente)
{
    requireExists(codCliente);
    // Orders keep their customer for receipts and payments.
    QSqlQuery orders =
        Sql::exec(m_db, QStringLiteral("SELECT 1 FROM pedidos WHERE cod_cliente = ? LIMIT 1"), {codCliente});
    // A customer with orders gets a 409 and is left in place.
    if (orders.next())
        throw HttpError::conflict(
            QStringLiteral("O cliente tem pedidos e não pode ser excluído; desative-o em vez disso."));
    // Finished before the next statements run on this connection.
    orders.finish();
    // The removal takes its number before the delete, and both run in the caller's transaction.
    ClienteChanges(m_db, m_companyId).recordRemoval(codCliente);
    Sql::exec(m_db, QStringLiteral("DELETE FROM clientes WHERE cod_cliente = ? AND cod_empresa = ?"),
              {codCliente, m_companyId});
}

void ClienteStore::write(qint64 codCliente, JsonWriter &out)
{
    // The record, its addresses and its price tables in one statement, as
    // creating a customer or an order answers with this and on PostgreSQL
    // every statement is a round trip. The record's columns repeat on each
    // row; the addresses (kind 0, by key) come before the price tables
    // (kind 1, the default first, then by name); a customer with neither is
    // one row of NULLs. The key is given to each part of the union: joined
    // on it instead, SQLite materialized the union of every customer's
    // addresses and links for each read.
    QSqlQuery &query = Sql::execCached(
        m_db,
        QStringLiteral(
            "SELECT %1, x.kind, x.cod, x.a, x.b, x.c, x.d, x.e, x.f, x.g, x.h, x.i"
            " FROM clientes c LEFT JOIN ("
            "SELECT 0 AS kind, cod_cliente, cod_endereco AS cod, logradouro AS a, numero AS b, bairro AS c,"
            " cidade AS d, uf AS e, cep AS f, complemento AS g, flg_endereco_padrao AS h, is_active AS i,"
            " '' AS first_key, '' AS name_key FROM enderecos WHERE cod_cliente = ?"
            " UNION ALL SELECT 1, ct.cod_cliente, ct.cod_tabelacao, ct.flg_padrao, t.des_tabelacao, t.flg_tipo,"
            " '', '', '', '', '', '', ct.flg_padrao, t.des_tabelacao"
            " FROM cliente_tabelacoes ct JOIN tabelacoes t ON t.cod_tabelacao = ct.cod_tabelacao"
            " WHERE ct.cod_cliente = ?"
            ") x ON TRUE"
            " WHERE c.cod_cliente = ? AND c.cod_empresa = ?"
            " ORDER BY x.kind, x.first_key DESC, x.name_key, x.cod")
            .arg(ClienteRecord::columns()),
        {codCliente, codCliente, codCliente, m_companyId});
    // No row means no such customer in this company, because the outer join still yields a row
    // when the customer has no addresses or links.
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Cliente não encontrado."));
    ClienteRecord::openRecord(out, codCliente, query, 0);
    // The union's kind column comes right after the record's 13 columns, and the list fields start
    // one column later.
    constexpr int kKind = ClienteRecord::kColumnCount;
    // A NULL kind is the single row of a customer with neither addresses nor links, so both lists
    // stay empty.
    bool more = !query.value(kKind).isNull();
    out.key("lstEnderecos").beginArray();
    // Address rows come first because of ORDER BY x.kind. Their cod and a to i match the ten
    // columns writeEndereco reads.
    while (more && query.value(kKind).toInt() == 0) {
        ClienteRecord::writeEndereco(out, codCliente, query, kKind + 1);
        more = query.next();
    }
    out.endArray();
    out.key("lstTabelacoes").beginArray();
    // Every row left is a link. cod, a, b and c match the four columns of writeLink.
    while (more) {
        ClienteRecord::writeLink(out, codCliente, query, kKind + 1);
        more = query.next();
    }
    query.finish();
    out.endArray().endObject();
}

QJsonObject ClienteStore::read(qint64 codCliente)
{
    JsonWriter out;
    write(codCliente, out);
    // Writes the record as text and parses it back into a QJsonObject.
    return QJsonDocument::fromJson(QByteArray::fromStdString(out.text())).object();
}
