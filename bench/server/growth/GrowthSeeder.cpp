/*
 * Seeds one company's customers and orders in a single transaction. Customers are written before
 * orders, so orders can pick from the active customers just written. The main rows of each step go
 * through BulkInsert, which packs many rows into each INSERT. Rows that follow from them are
 * written by INSERT ... SELECT over everything past a mark taken before the step: the highest
 * cod_cliente, or the first new rol. These are addresses, price-table links, order lines,
 * deliveries, the change log and payments. Each step ends by upserting its counter row,
 * cliente_versoes or rol_contadores.
 */
#include "GrowthSeeder.h"

#include "platform/Sql.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace {
// Rows of many columns per statement: below either database's limit of
// parameters, and few enough round trips.
class BulkInsert
{
public:
    // Rows per statement is 800 divided by the column count, and at least 1. The 14 customer
    // columns give 57 rows, or 798 parameters. The 16 order columns give 50 rows, or 800
    // parameters.
    BulkInsert(QSqlDatabase &db, QString table, QStringList columns)
        : m_db(db)
        , m_table(std::move(table))
        , m_columns(std::move(columns))
        , m_rowsPerStatement(std::max(1, 800 / static_cast<int>(m_columns.size())))
    {
    }
    // Flushing in the destructor writes the last partial batch. The scoped blocks around each
    // BulkInsert rely on this, so all rows exist before the INSERT ... SELECT statements that read
    // them.
    ~BulkInsert() { flush(); }

    // The row must hold one value per column, in column order, because its values are appended
    // flat to the binds that the placeholders consume.
    void add(const QVariantList &row)
    {
        m_binds << row;
        if (++m_rows == m_rowsPerStatement)
            flush();
    }
    // Builds one "(?,...)" group per row. For example, 2 columns and 3 rows give VALUES
    // (?,?),(?,?),(?,?). With no pending rows, no statement is sent.
    void flush()
    {
        if (m_rows == 0)
            return;
        const QString one = u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
        Sql::exec(m_db,
                  QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                      .arg(m_table, m_columns.join(u','), QStringList(m_rows, one).join(u',')),
                  m_binds);
        m_binds.clear();
        m_rows = 0;
    }

private:
    QSqlDatabase &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    int m_rows = 0;
    QVariantList m_binds;
};

const char *const kFirstNames[] = {"Ana",    "Bruno",   "Carla", "Diego",   "Eduarda", "Fábio",   "Gabriela",
                                   "Heitor", "Isabela", "João",  "Larissa", "Marcos",  "Natália", "Otávio",
                                   "Paula",  "Rafael",  "Sofia", "Thiago",  "Vanessa", "Wesley"};
const char *const kLastNames[] = {"Silva",    "Santos",  "Oliveira",  "Souza",    "Rodrigues",
                                  "Ferreira", "Alves",   "Pereira",   "Lima",     "Gomes",
                                  "Costa",    "Ribeiro", "Martins",   "Carvalho", "Almeida",
                                  "Lopes",    "Soares",  "Fernandes", "Vieira",   "Barbosa"};

// Seconds since the epoch, rendered in UTC as ISO text with milliseconds.
QString iso(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Answers the first column of the first row, or 0 when there is no row.
qint64 scalar(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    QSqlQuery query = Sql::exec(db, statement, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}
} // namespace

GrowthSeeder::GrowthSeeder(QSqlDatabase &db, qint64 companyId, qint64 now)
    : m_db(db)
    , m_companyId(companyId)
    , m_now(now)
{
}

void GrowthSeeder::seed(int customers, int orders)
{
    // Both steps run inside one transaction, and commit is reached only after both return.
    Sql::Transaction transaction(m_db);
    seedCustomers(customers);
    seedOrders(orders);
    transaction.commit();
}

void GrowthSeeder::seedCustomers(int count)
{
    // The mark is the highest cod_cliente over all companies. The statements below take new
    // customers as those of this company whose id lies above it.
    const qint64 before =
        scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(cod_cliente), 0) FROM clientes"), {});
    // Versions continue from the company's highest. Each new customer takes the next number, and
    // the last one ends up in cliente_versoes.
    qint64 versao =
        scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(versao), 0) FROM clientes WHERE cod_empresa = ?"),
               {m_companyId});
    {
        BulkInsert rows(m_db, QStringLiteral("clientes"),
                        {QStringLiteral("cod_empresa"), QStringLiteral("nome"), QStringLiteral("telefone"),
                         QStringLiteral("celular"), QStringLiteral("email"), QStringLiteral("cpf"),
                         QStringLiteral("cnpj"), QStringLiteral("flg_tipo_cliente"),
                         QStringLiteral("creditos"), QStringLiteral("dta_nascimento"),
                         QStringLiteral("is_active"), QStringLiteral("created_at"),
                         QStringLiteral("updated_by"), QStringLiteral("versao")});
        for (int i = 0; i < count; ++i) {
            // The first name cycles every row, the middle name every 20 rows and the last name
            // every 400 rows, so names repeat only after 8000 customers. For example, i = 9 gives
            // "João Silva Silva".
            const QString name =
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromUtf8(kFirstNames[i % 20]), QString::fromUtf8(kLastNames[(i / 20) % 20]),
                         QString::fromUtf8(kLastNames[(i / 400) % 20]));
            // Every tenth customer is a firm. It gets a 14-digit CNPJ from 10000000000000 + i,
            // type "J" and no birth date. The others get an 11-digit CPF from 10000000000 + i.
            const bool firm = i % 10 == 9;
            const QString document = QString::number(firm ? 10000000000000LL + i : 10000000000LL + i);
            // Every seventh customer has 1500 in credits, and every fiftieth (i % 50 == 49) is
            // inactive. All of them were created 400 days before now.
            rows.add({m_companyId, name, QString(), QStringLiteral("(11) 9%1").arg(10000000 + i),
                      QStringLiteral("cliente%1@example.com").arg(i), firm ? QString() : document,
                      firm ? document : QString(), firm ? QStringLiteral("J") : QStringLiteral("F"),
                      i % 7 == 0 ? 1500 : 0, firm ? QString() : QStringLiteral("1985-06-15"),
                      i % 50 == 49 ? QStringLiteral("N") : QStringLiteral("Y"), iso(m_now - 86400 * 400),
                      QStringLiteral("carga"), ++versao});
        }
    }
    const QString mine = QStringLiteral(" FROM clientes WHERE cod_empresa = ? AND cod_cliente > ?");
    // Every new customer gets a default address whose number is its own cod_cliente.
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO enderecos (cod_cliente, logradouro, numero, bairro, cidade, uf, cep,"
                       " complemento, flg_endereco_padrao, is_active) SELECT cod_cliente, 'Rua das Flores',"
                       " CAST(cod_cliente AS TEXT), 'Centro', 'São Paulo', 'SP', '01001000', '', 'Y', 'Y'") +
            mine,
        {m_companyId, before});
    // Customers whose cod_cliente is a multiple of 5 get a second address that is not the default.
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO enderecos (cod_cliente, logradouro, numero, bairro, cidade, uf, cep,"
                       " complemento, flg_endereco_padrao, is_active) SELECT cod_cliente, 'Avenida Paulista',"
                       " '1000', 'Bela Vista', 'São Paulo', 'SP', '01310100', 'Sala 5', 'N', 'Y'") +
            mine + QStringLiteral(" AND cod_cliente % 5 = 0"),
        {m_companyId, before});
    // The demo's price tables: the first two are the standard and business
    // tables, the third a credit plan.
    const QList<qint64> tables = [&] {
        QList<qint64> found;
        QSqlQuery query = Sql::exec(
            m_db,
            QStringLiteral(
                "SELECT cod_tabelacao FROM tabelacoes WHERE cod_empresa = ? ORDER BY cod_tabelacao"),
            {m_companyId});
        while (query.next())
            found << query.value(0).toLongLong();
        return found;
    }();
    // The SELECT's own parameters are bound before those of the shared WHERE suffix. Firms are
    // linked to the second table and persons to the first, both as default. At least three tables
    // must exist for the company, or tables.at fails.
    Sql::exec(m_db,
              QStringLiteral("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao)"
                             " SELECT cod_cliente, CASE flg_tipo_cliente WHEN 'J' THEN CAST(? AS INTEGER) "
                             "ELSE CAST(? AS INTEGER) END, 'Y'") +
                  mine,
              {tables.at(1), tables.at(0), m_companyId, before});
    // Every customer whose cod_cliente is a multiple of 4 is also linked to the third table, not
    // as default.
    Sql::exec(m_db,
              QStringLiteral("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao)"
                             " SELECT cod_cliente, CAST(? AS INTEGER), 'N'") +
                  mine + QStringLiteral(" AND cod_cliente % 4 = 0"),
              {tables.at(2), m_companyId, before});
    // The upsert sets the company's last version to the one given to the last customer. It inserts
    // the row when none exists yet.
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO cliente_versoes (cod_empresa, ultima_versao) VALUES (?, ?)"
                       " ON CONFLICT (cod_empresa) DO UPDATE SET ultima_versao = excluded.ultima_versao"),
        {m_companyId, versao});
}

void GrowthSeeder::seedOrders(int count)
{
    // Only active customers of this company take orders.
    QList<std::pair<qint64, QString>> customers;
    {
        QSqlQuery query =
            Sql::exec(m_db,
                      QStringLiteral(
                          "SELECT cod_cliente, nome FROM clientes WHERE cod_empresa = ? AND is_active = 'Y'"),
                      {m_companyId});
        while (query.next())
            customers.append({query.value(0).toLongLong(), query.value(1).toString()});
    }
    // New orders are numbered on from the company's highest rol. The mark, firstRol, also selects
    // them in the statements below.
    const qint64 firstRol =
        scalar(m_db, QStringLiteral("SELECT COALESCE(MAX(rol), 0) FROM pedidos WHERE cod_empresa = ?"),
               {m_companyId}) +
        1;
    const qint64 span = 3LL * 365 * 86400;
    // For example, 10000 orders give 94608000 / 10000 = 9460 s between orders. Order i is issued
    // at now - (count - i) * step, so the last one is one step before now.
    const qint64 step = std::max<qint64>(1, span / std::max(1, count));
    {
        BulkInsert rows(
            m_db, QStringLiteral("pedidos"),
            {QStringLiteral("cod_empresa"), QStringLiteral("rol"), QStringLiteral("cod_cliente"),
             QStringLiteral("nome_cliente"), QStringLiteral("cod_tabelacao"), QStringLiteral("valor_total"),
             QStringLiteral("dta_emissao"), QStringLiteral("dta_prazo"), QStringLiteral("dta_conclusao"),
             QStringLiteral("flg_situacao_pedido"), QStringLiteral("flg_situacao_pagamento"),
             QStringLiteral("flg_forma_entrega"), QStringLiteral("observacao"), QStringLiteral("created_at"),
             QStringLiteral("updated_at"), QStringLiteral("updated_by")});
        for (int i = 0; i < count; ++i) {
            const qint64 at = m_now - static_cast<qint64>(count - i) * step;
            // The latest 3% are still in the shop; of the rest, one in 25
            // was cancelled and the others handed out, paid.
            const bool inShop = i >= count - count * 3 / 100;
            const QString status = inShop        ? QStringLiteral("E")
                                   : i % 25 == 0 ? QStringLiteral("C")
                                                 : QStringLiteral("S");
            // Multiplying by 7919 scatters consecutive orders over the customers. With 1000
            // customers, order 1 goes to index 919 and order 2 to index 838.
            const auto &[customer, name] = customers.at((static_cast<qint64>(i) * 7919) % customers.size());
            // Totals run from 3000 to 12750 in steps of 250. The deadline is 3 days after issue.
            // Only shipped orders get a completion date two days after issue and payment status
            // "C"; the others keep "P". The price table is left null.
            rows.add({m_companyId, firstRol + i, customer, name, QVariant(), 3000 + (i % 40) * 250, iso(at),
                      iso(at + 3 * 86400), status == u"S" ? QVariant(iso(at + 2 * 86400)) : QVariant(),
                      status, status == u"S" ? QStringLiteral("C") : QStringLiteral("P"), QStringLiteral("R"),
                      QString(), iso(at), iso(at), QStringLiteral("carga")});
        }
    }
    const QString mine = QStringLiteral(" FROM pedidos WHERE cod_empresa = ? AND rol >= ?");
    // Each order gets two lines, a shirt and trousers, each at half the total. Lines of orders
    // still in the shop are at stage "R", and the others at "P".
    for (int item = 1; item <= 2; ++item) {
        Sql::exec(
            m_db,
            QStringLiteral("INSERT INTO pedido_itens (id_pedido, item, cod_produto, des_produto, marca, cor,"
                           " descricao_cor, url_foto, flg_tipo_servico, preco, quantidade, flg_etapa)"
                           " SELECT id_pedido, CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS TEXT), "
                           "'Marca', 'AZUL_MARINHO', '', '', 'LS',"
                           " valor_total / 2, 1, CASE flg_situacao_pedido WHEN 'E' THEN 'R' ELSE 'P' END") +
                mine,
            {item, item, item == 1 ? QStringLiteral("Camisa") : QStringLiteral("Calça"), m_companyId,
             firstRol});
    }
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO pedido_entregas (id_pedido, flg_tipo_entrega, cod_endereco, observacao,"
                       " created_at, created_by) SELECT id_pedido, flg_forma_entrega, NULL, '', created_at,"
                       " 'carga'") +
            mine,
        {m_companyId, firstRol});
    // The opening values every create records, at the time it was made.
    const QList<std::pair<QString, QString>> opening{
        {QStringLiteral("STATUS_PEDIDO"), QStringLiteral("'E'")},
        {QStringLiteral("STATUS_PAGAMENTO"), QStringLiteral("'P'")},
        {QStringLiteral("STATUS_FORMA_ENTREGA"), QStringLiteral("flg_forma_entrega")},
        {QStringLiteral("VALOR_TOTAL"), QStringLiteral("CAST(valor_total AS TEXT)")}};
    // The %1 slot takes an SQL expression, either a quoted literal or a column. The time works out
    // to the order's issue time: for rol = firstRol + i, now - (firstRol + count - rol) * step =
    // now - (count - i) * step.
    for (const auto &[type, value] : opening) {
        Sql::exec(
            m_db,
            QStringLiteral(
                "INSERT INTO pedido_alteracoes (id_pedido, tipo_alteracao, valor_anterior,"
                " valor_novo, observacao, usuario, alterado_em) SELECT id_pedido, CAST(? AS TEXT), '', %1,"
                " 'Pedido criado', 'carga', CAST(? AS INTEGER) - (CAST(? AS INTEGER) - rol) * CAST(? AS "
                "INTEGER)")
                    .arg(value) +
                mine,
            {type, m_now, firstRol + count, step, m_companyId, firstRol});
    }
    // Only orders paid in full, which are the shipped ones, get an approved cash transaction. It
    // is dated at their completion, with id "carga-" followed by the rol.
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO transacoes_pagamento (id, cod_empresa, cod_cliente, rol, valor,"
                       " forma_pagamento, parcelas, status, dta_transacao, dta_confirmacao, updated_by)"
                       " SELECT 'carga-' || CAST(rol AS TEXT), cod_empresa, cod_cliente, rol, valor_total,"
                       " 'DINHEIRO', 1, 'APROVADO', dta_conclusao, dta_conclusao, 'carga'") +
            mine + QStringLiteral(" AND flg_situacao_pagamento = 'C'"),
        {m_companyId, firstRol});
    // The counter is set to the last rol written, firstRol + count - 1.
    Sql::exec(m_db,
              QStringLiteral("INSERT INTO rol_contadores (cod_empresa, ultimo_rol) VALUES (?, ?)"
                             " ON CONFLICT (cod_empresa) DO UPDATE SET ultimo_rol = excluded.ultimo_rol"),
              {m_companyId, firstRol + count - 1});
}
