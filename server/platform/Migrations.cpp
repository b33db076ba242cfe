#include "platform/Migrations.h"

#include "auth/PageCatalog.h"
#include "orders/PedidoStore.h"
#include "platform/KeptCountsSchema.h"
#include "platform/Sql.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <functional>

namespace Migrations {

namespace {

// The schema is written once; where the dialects differ:
// - an auto-numbered key: SQLite's INTEGER PRIMARY KEY (made AUTOINCREMENT
//   by a later step), an identity on PostgreSQL, whose sequence never hands
//   out a number twice;
// - INTEGER: 64 bits on SQLite, 32 on PostgreSQL, where it becomes BIGINT
//   (clock seconds and sums of cents outgrow 32 bits).
// Time stamps are ISO 8601 UTC text on both, written by the server.
QString autoKey(const QSqlDatabase &db)
{
    return Sql::isPostgres(db) ? QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                               : QStringLiteral("INTEGER PRIMARY KEY");
}

void execDdl(QSqlDatabase &db, QString statement)
{
    if (Sql::isPostgres(db)) {
        static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
        statement.replace(integer, QStringLiteral("BIGINT"));
    }
    Sql::exec(db, statement);
}

void createBaseSchema(QSqlDatabase &db)
{
    const QString kAutoKey = autoKey(db);
    const QString audit = QStringLiteral("created_at TEXT NOT NULL, updated_at TEXT, updated_by TEXT");
    const QStringList statements{
        QStringLiteral("CREATE TABLE empresas (cod_empresa %1, codigo TEXT NOT NULL UNIQUE,"
                       " nome TEXT NOT NULL DEFAULT '', cnpj TEXT NOT NULL DEFAULT '', endereco TEXT NOT "
                       "NULL DEFAULT '',"
                       " cidade TEXT NOT NULL DEFAULT '', uf TEXT NOT NULL DEFAULT '', telefone TEXT NOT "
                       "NULL DEFAULT '',"
                       " email TEXT NOT NULL DEFAULT '', logo_url TEXT NOT NULL DEFAULT '', %2)")
            .arg(kAutoKey, audit),
        QStringLiteral(
            "CREATE TABLE usuarios (id_usuario %1, cod_empresa INTEGER NOT NULL REFERENCES "
            "empresas(cod_empresa) ON DELETE CASCADE,"
            " nome TEXT NOT NULL, email TEXT NOT NULL, username TEXT NOT NULL, username_key TEXT NOT NULL,"
            " senha_hash TEXT NOT NULL, is_active TEXT NOT NULL DEFAULT 'Y', %2,"
            " UNIQUE (cod_empresa, username_key))")
            .arg(kAutoKey, audit),
        QStringLiteral("CREATE TABLE modulos (cod_modulo INTEGER PRIMARY KEY, des_modulo TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE paginas (cod_pagina INTEGER PRIMARY KEY, cod_modulo INTEGER NOT NULL "
                       "REFERENCES modulos(cod_modulo),"
                       " des_pagina TEXT NOT NULL, controller TEXT NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE permissoes (id_usuario INTEGER NOT NULL REFERENCES usuarios(id_usuario) ON DELETE "
            "CASCADE,"
            " cod_pagina INTEGER NOT NULL REFERENCES paginas(cod_pagina), flg_acesso TEXT NOT NULL, %1,"
            " PRIMARY KEY (id_usuario, cod_pagina))")
            .arg(audit),
        QStringLiteral("CREATE TABLE sessoes (id_sessao %1, public_id TEXT NOT NULL UNIQUE,"
                       " id_usuario INTEGER NOT NULL REFERENCES usuarios(id_usuario) ON DELETE CASCADE,"
                       " access_hash TEXT NOT NULL UNIQUE, access_expira INTEGER NOT NULL,"
                       " refresh_hash TEXT NOT NULL UNIQUE, refresh_expira INTEGER NOT NULL,"
                       " revogada INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL)")
            .arg(kAutoKey),
        QStringLiteral("CREATE TABLE tabelacoes (cod_tabelacao %1, cod_empresa INTEGER NOT NULL REFERENCES "
                       "empresas(cod_empresa) ON DELETE CASCADE,"
                       " des_tabelacao TEXT NOT NULL, preco_total_kg INTEGER, flg_tipo TEXT NOT NULL,"
                       " observacao TEXT NOT NULL DEFAULT '', is_active TEXT NOT NULL DEFAULT 'Y', %2)")
            .arg(kAutoKey, audit),
        QStringLiteral(
            "CREATE TABLE produtos (cod_produto %1, cod_empresa INTEGER NOT NULL REFERENCES "
            "empresas(cod_empresa) ON DELETE CASCADE,"
            " des_produto TEXT NOT NULL, preco_padrao INTEGER, url_imagem TEXT NOT NULL DEFAULT '',"
            " is_active TEXT NOT NULL DEFAULT 'Y', %2)")
            .arg(kAutoKey, audit),
        QStringLiteral(
            "CREATE TABLE tabelacao_produtos (cod_tabelacao INTEGER NOT NULL REFERENCES "
            "tabelacoes(cod_tabelacao) ON DELETE CASCADE,"
            " cod_produto INTEGER NOT NULL REFERENCES produtos(cod_produto) ON DELETE CASCADE, preco INTEGER,"
            " PRIMARY KEY (cod_tabelacao, cod_produto))"),
        QStringLiteral(
            "CREATE TABLE clientes (cod_cliente %1, cod_empresa INTEGER NOT NULL REFERENCES "
            "empresas(cod_empresa) ON DELETE CASCADE,"
            " nome TEXT NOT NULL, telefone TEXT NOT NULL DEFAULT '', celular TEXT NOT NULL DEFAULT '',"
            " email TEXT NOT NULL DEFAULT '', cpf TEXT NOT NULL DEFAULT '', cnpj TEXT NOT NULL DEFAULT '',"
            " flg_tipo_cliente TEXT NOT NULL, creditos INTEGER NOT NULL DEFAULT 0, dta_nascimento TEXT NOT "
            "NULL DEFAULT '',"
            " is_active TEXT NOT NULL DEFAULT 'Y', %2)")
            .arg(kAutoKey, audit),
        QStringLiteral(
            "CREATE TABLE enderecos (cod_endereco %1, cod_cliente INTEGER NOT NULL REFERENCES "
            "clientes(cod_cliente) ON DELETE CASCADE,"
            " logradouro TEXT NOT NULL DEFAULT '', numero TEXT NOT NULL DEFAULT '', bairro TEXT NOT NULL "
            "DEFAULT '',"
            " cidade TEXT NOT NULL DEFAULT '', uf TEXT NOT NULL DEFAULT '', cep TEXT NOT NULL DEFAULT '',"
            " complemento TEXT NOT NULL DEFAULT '', flg_endereco_padrao TEXT NOT NULL DEFAULT 'N',"
            " is_active TEXT NOT NULL DEFAULT 'Y')")
            .arg(kAutoKey),
        QStringLiteral("CREATE TABLE cliente_tabelacoes (cod_cliente INTEGER NOT NULL REFERENCES "
                       "clientes(cod_cliente) ON DELETE CASCADE,"
                       " cod_tabelacao INTEGER NOT NULL REFERENCES tabelacoes(cod_tabelacao), flg_padrao "
                       "TEXT NOT NULL DEFAULT 'N',"
                       " PRIMARY KEY (cod_cliente, cod_tabelacao))"),
        QStringLiteral(
            "CREATE TABLE transacoes_pagamento (id TEXT PRIMARY KEY, cod_empresa INTEGER NOT NULL REFERENCES "
            "empresas(cod_empresa) ON DELETE CASCADE,"
            " cod_cliente INTEGER REFERENCES clientes(cod_cliente) ON DELETE SET NULL, rol INTEGER,"
            " valor INTEGER NOT NULL, forma_pagamento TEXT NOT NULL, bandeira TEXT, parcelas INTEGER NOT "
            "NULL DEFAULT 1,"
            " status TEXT NOT NULL, dta_transacao TEXT NOT NULL, dta_confirmacao TEXT, nsu_transacao TEXT,"
            " codigo_autorizacao TEXT, id_transacao_externa TEXT, observacao TEXT, updated_by TEXT)"),
        QStringLiteral("CREATE TABLE arquivos (nome TEXT PRIMARY KEY, cod_empresa INTEGER NOT NULL "
                       "REFERENCES empresas(cod_empresa) ON DELETE CASCADE,"
                       " content_type TEXT NOT NULL, tamanho INTEGER NOT NULL, created_at TEXT NOT NULL, "
                       "created_by TEXT)"),
        QStringLiteral("CREATE INDEX idx_clientes_empresa ON clientes (cod_empresa, nome)"),
        QStringLiteral("CREATE INDEX idx_produtos_empresa ON produtos (cod_empresa, des_produto)"),
        QStringLiteral("CREATE INDEX idx_tabelacoes_empresa ON tabelacoes (cod_empresa, des_tabelacao)"),
        QStringLiteral("CREATE INDEX idx_enderecos_cliente ON enderecos (cod_cliente)"),
        QStringLiteral("CREATE INDEX idx_sessoes_usuario ON sessoes (id_usuario)"),
        QStringLiteral(
            "CREATE INDEX idx_transacoes_empresa ON transacoes_pagamento (cod_empresa, dta_transacao)"),
    };
    for (const QString &statement : statements)
        execDdl(db, statement);

    for (const PageCatalog::Module &module : PageCatalog::modules()) {
        Sql::exec(db, QStringLiteral("INSERT INTO modulos (cod_modulo, des_modulo) VALUES (?, ?)"),
                  {module.codModulo, module.desModulo});
        for (const PageCatalog::Page &page : module.pages) {
            Sql::exec(db,
                      QStringLiteral("INSERT INTO paginas (cod_pagina, cod_modulo, des_pagina, controller) "
                                     "VALUES (?, ?, ?, ?)"),
                      {page.codPagina, page.codModulo, page.desPagina, page.controller});
        }
    }
}

// Orders with their pieces, deliveries, change log and stage history; drafts;
// the per-company ROL counter; the simulated PIX approval time.
void createOrderSchema(QSqlDatabase &db)
{
    const QString kAutoKey = autoKey(db);
    const QString audit = QStringLiteral("created_at TEXT NOT NULL, updated_at TEXT, updated_by TEXT");
    const QStringList statements{
        // ROLs are printed on receipts and labels, so a deleted order's
        // number is never handed out again: the counter only grows.
        QStringLiteral("CREATE TABLE rol_contadores (cod_empresa INTEGER PRIMARY KEY REFERENCES "
                       "empresas(cod_empresa) ON DELETE CASCADE, ultimo_rol INTEGER NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE pedidos (id_pedido %1, cod_empresa INTEGER NOT NULL REFERENCES "
            "empresas(cod_empresa) ON DELETE CASCADE, rol INTEGER NOT NULL,"
            " cod_cliente INTEGER NOT NULL REFERENCES clientes(cod_cliente), nome_cliente TEXT NOT NULL,"
            " cod_tabelacao INTEGER REFERENCES tabelacoes(cod_tabelacao) ON DELETE SET NULL,"
            " valor_total INTEGER NOT NULL, dta_emissao TEXT NOT NULL, dta_prazo TEXT, dta_conclusao TEXT,"
            " flg_situacao_pedido TEXT NOT NULL, flg_situacao_pagamento TEXT NOT NULL,"
            " flg_forma_entrega TEXT NOT NULL, observacao TEXT NOT NULL DEFAULT '',"
            " is_active TEXT NOT NULL DEFAULT 'Y', %2, UNIQUE (cod_empresa, rol))")
            .arg(kAutoKey, audit),
        QStringLiteral(
            "CREATE TABLE pedido_itens (id_pedido INTEGER NOT NULL REFERENCES pedidos(id_pedido) ON DELETE "
            "CASCADE, item INTEGER NOT NULL,"
            " cod_produto INTEGER REFERENCES produtos(cod_produto), des_produto TEXT NOT NULL,"
            " marca TEXT NOT NULL DEFAULT '', cor TEXT NOT NULL DEFAULT '', descricao_cor TEXT NOT NULL "
            "DEFAULT '',"
            " url_foto TEXT NOT NULL DEFAULT '', flg_tipo_servico TEXT NOT NULL, preco INTEGER NOT NULL,"
            " quantidade INTEGER NOT NULL DEFAULT 1, peso_gramas INTEGER, preco_kg INTEGER,"
            " flg_etapa TEXT NOT NULL DEFAULT 'R', is_active TEXT NOT NULL DEFAULT 'Y',"
            " PRIMARY KEY (id_pedido, item))"),
        QStringLiteral(
            "CREATE TABLE pedido_entregas (id_entrega %1, id_pedido INTEGER NOT NULL REFERENCES "
            "pedidos(id_pedido) ON DELETE CASCADE,"
            " flg_tipo_entrega TEXT NOT NULL, cod_endereco INTEGER REFERENCES enderecos(cod_endereco) ON "
            "DELETE SET NULL,"
            " observacao TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, created_by TEXT)")
            .arg(kAutoKey),
        QStringLiteral(
            "CREATE TABLE pedido_alteracoes (id_alteracao %1, id_pedido INTEGER NOT NULL REFERENCES "
            "pedidos(id_pedido) ON DELETE CASCADE,"
            " tipo_alteracao TEXT NOT NULL, valor_anterior TEXT NOT NULL DEFAULT '', valor_novo TEXT NOT "
            "NULL DEFAULT '',"
            " observacao TEXT NOT NULL DEFAULT '', usuario TEXT NOT NULL, alterado_em INTEGER NOT NULL)")
            .arg(kAutoKey),
        QStringLiteral(
            "CREATE TABLE pedido_etapas (id_etapa %1, id_pedido INTEGER NOT NULL REFERENCES "
            "pedidos(id_pedido) ON DELETE CASCADE,"
            " item INTEGER NOT NULL, etapa_anterior TEXT NOT NULL, etapa_nova TEXT NOT NULL,"
            " observacao TEXT NOT NULL DEFAULT '', usuario TEXT NOT NULL, alterado_em INTEGER NOT NULL)")
            .arg(kAutoKey),
        QStringLiteral("CREATE TABLE pedido_drafts (id_draft %1, cod_empresa INTEGER NOT NULL REFERENCES "
                       "empresas(cod_empresa) ON DELETE CASCADE,"
                       " id_usuario INTEGER NOT NULL REFERENCES usuarios(id_usuario) ON DELETE CASCADE,"
                       " conteudo TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT)")
            .arg(kAutoKey),
        // When the simulated PIX provider approves a pending charge (clock
        // seconds); NULL: never.
        QStringLiteral("ALTER TABLE transacoes_pagamento ADD COLUMN aprovacao_prevista INTEGER"),
        QStringLiteral("CREATE INDEX idx_pedidos_empresa ON pedidos (cod_empresa, flg_situacao_pedido)"),
        QStringLiteral("CREATE INDEX idx_pedidos_cliente ON pedidos (cod_cliente)"),
        QStringLiteral("CREATE INDEX idx_pedido_itens_produto ON pedido_itens (cod_produto)"),
        QStringLiteral("CREATE INDEX idx_pedido_alteracoes ON pedido_alteracoes (id_pedido, tipo_alteracao)"),
        QStringLiteral("CREATE INDEX idx_pedido_etapas ON pedido_etapas (id_pedido, item)"),
        QStringLiteral("CREATE INDEX idx_pedido_drafts_usuario ON pedido_drafts (id_usuario)"),
        QStringLiteral("CREATE INDEX idx_transacoes_rol ON transacoes_pagamento (cod_empresa, rol)"),
    };
    for (const QString &statement : statements)
        execDdl(db, statement);
}

// Rebuilds one table with the same columns, rows and indexes, its key now
// AUTOINCREMENT: SQLite otherwise hands a deleted highest key to the next
// row, and a client that cached the old record would show the new one under
// it. Copying the rows with their keys leaves the counter at the highest.
void rebuildWithGrowingKey(QSqlDatabase &db, const QString &table, const QString &key)
{
    QSqlQuery definition = Sql::exec(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (!definition.next())
        throw SqlFailure("no table " + table.toStdString());
    QString create = definition.value(0).toString();
    definition.finish();
    const QString plainKey = key + QStringLiteral(" INTEGER PRIMARY KEY");
    const qsizetype at = create.indexOf(plainKey);
    if (at < 0 || create.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive))
        throw SqlFailure("unexpected key in " + table.toStdString());
    create.insert(at + plainKey.size(), QStringLiteral(" AUTOINCREMENT"));
    const QString rebuilt = table + QStringLiteral("_rebuilt");
    create.replace(create.indexOf(table), table.size(), rebuilt);

    QStringList indexes;
    QSqlQuery indexQuery = Sql::exec(
        db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
        {table});
    while (indexQuery.next())
        indexes << indexQuery.value(0).toString();
    indexQuery.finish();

    Sql::exec(db, create);
    Sql::exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(rebuilt, table));
    Sql::exec(db, QStringLiteral("DROP TABLE %1").arg(table));
    Sql::exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, table));
    for (const QString &index : indexes)
        Sql::exec(db, index);
}

// Keys the client keeps and shows are never handed out twice. PostgreSQL's
// identities were made so from the start.
void neverReuseKeys(QSqlDatabase &db)
{
    if (Sql::isPostgres(db))
        return;
    const QList<QPair<QString, QString>> tables{
        {QStringLiteral("usuarios"), QStringLiteral("id_usuario")},
        {QStringLiteral("tabelacoes"), QStringLiteral("cod_tabelacao")},
        {QStringLiteral("produtos"), QStringLiteral("cod_produto")},
        {QStringLiteral("clientes"), QStringLiteral("cod_cliente")},
        {QStringLiteral("enderecos"), QStringLiteral("cod_endereco")},
        {QStringLiteral("pedido_drafts"), QStringLiteral("id_draft")},
    };
    for (const auto &[table, key] : tables)
        rebuildWithGrowingKey(db, table, key);
    QSqlQuery broken = Sql::exec(db, QStringLiteral("PRAGMA foreign_key_check"));
    if (broken.next())
        throw SqlFailure("a rebuilt table lost a referenced row in " + broken.value(0).toString().toStdString());
}

// The customer lists sort by name without regard to case; with the sort
// key in an index a page is read in order instead of sorting every row.
void indexCustomerNames(QSqlDatabase &db)
{
    Sql::exec(db, QStringLiteral("CREATE INDEX idx_clientes_nome_sem_caixa ON clientes (cod_empresa, LOWER(nome))"));
}

// Failed sign-ins per account and address, shared by every instance over
// the database (see LoginThrottle).
void createLoginFailures(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE TABLE login_falhas (conta TEXT NOT NULL, endereco TEXT NOT NULL,"
                               " falhas INTEGER NOT NULL, ultima_falha INTEGER NOT NULL,"
                               " bloqueado_ate INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (conta, endereco))"));
    execDdl(db, QStringLiteral("CREATE INDEX idx_login_falhas_ultima ON login_falhas (ultima_falha)"));
}

// Failed sign-ins per address under any name, shared like the above: the
// time at which the address's failures are all forgiven (see LoginThrottle).
void createAddressLoginFailures(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE TABLE login_falhas_endereco (endereco TEXT PRIMARY KEY,"
                               " perdoado_em INTEGER NOT NULL)"));
    execDdl(db, QStringLiteral("CREATE INDEX idx_login_falhas_endereco_perdoado ON login_falhas_endereco"
                               " (perdoado_em)"));
}

// A page of customers sorts by name and then by key: with both in the index
// it is read in order and the reading stops at the page's end, where the
// name alone left every customer of the company to be read and sorted.
void indexCustomerOrder(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE INDEX idx_clientes_nome_ordem ON clientes (cod_empresa, LOWER(nome),"
                               " cod_cliente)"));
    execDdl(db, QStringLiteral("DROP INDEX idx_clientes_nome_sem_caixa"));
}

// The answers of creates sent with a client's key, so that a create sent
// again after its answer was lost is answered instead of done twice (see
// WriteReplay).
void createWriteReplays(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE TABLE envios_repetidos (cod_empresa INTEGER NOT NULL REFERENCES "
                               "empresas(cod_empresa) ON DELETE CASCADE, chave TEXT NOT NULL, rota TEXT NOT NULL,"
                               " resposta TEXT NOT NULL, criado_em INTEGER NOT NULL,"
                               " PRIMARY KEY (cod_empresa, chave))"));
    execDdl(db, QStringLiteral("CREATE INDEX idx_envios_repetidos_criado ON envios_repetidos (cod_empresa,"
                               " criado_em)"));
}

// An order's deliveries by order, newest last: every order read and every
// row of an order list takes its current delivery address from them, and an
// order create reads its own back while it holds the ROL counter. Without
// it each of those read every delivery of every order.
void indexOrderDeliveries(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE INDEX idx_pedido_entregas_pedido ON pedido_entregas (id_pedido,"
                               " id_entrega)"));
}

// A key now stands for one request (see WriteReplay): the fingerprint of its
// route and body, the user who sent it, and the claim of a request still
// running (status 0, its owner's token) before the answer is kept with its
// status and whole body. Keys kept from before carry the data of a created
// order or payment under a label: they become that route's full answer and
// are matched by route alone until they expire.
void fingerprintWriteReplays(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("ALTER TABLE envios_repetidos ADD COLUMN impressao TEXT"));
    execDdl(db, QStringLiteral("ALTER TABLE envios_repetidos ADD COLUMN cod_usuario INTEGER"));
    execDdl(db, QStringLiteral("ALTER TABLE envios_repetidos ADD COLUMN situacao INTEGER NOT NULL DEFAULT 0"));
    execDdl(db, QStringLiteral("ALTER TABLE envios_repetidos ADD COLUMN dono TEXT"));
    Sql::exec(db, QStringLiteral(
                      "UPDATE envios_repetidos SET situacao = 201,"
                      " resposta = '{\"success\":true,' || substr(resposta, 2, length(resposta) - 2) ||"
                      " ',\"processMessage\":\"' || CASE rota WHEN 'pedido' THEN 'Pedido criado com sucesso.'"
                      " ELSE 'Pagamento registrado com sucesso.' END || '\"}',"
                      " rota = CASE rota WHEN 'pedido' THEN 'POST /api/Pedidos/v1'"
                      " ELSE 'POST /api/Pagamentos/v1/registrar-manual' END"));
}

// The PIX charges due for approval, which most order and payment requests
// look for first: found by company, status and approval time instead of
// among every payment the company ever recorded.
void indexDueApprovals(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE INDEX idx_transacoes_aprovacao ON transacoes_pagamento (cod_empresa,"
                               " status, aprovacao_prevista)"));
}

// Reads whose cost followed the size of the company's history: the month's
// revenue finds its approved payments by confirmation date, the dashboard's
// latest orders are read newest first from an index and stop at ten, and a
// list filtered by status reads that status's orders in ROL order (the
// index on company and status alone left SQLite walking every ROL).
void indexShopSizeReads(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE INDEX idx_transacoes_confirmacao ON transacoes_pagamento (cod_empresa,"
                               " status, dta_confirmacao)"));
    execDdl(db, QStringLiteral("CREATE INDEX idx_pedidos_recentes ON pedidos (cod_empresa, created_at, rol)"));
    execDdl(db, QStringLiteral("CREATE INDEX idx_pedidos_situacao_rol ON pedidos (cod_empresa,"
                               " flg_situacao_pedido, rol)"));
    execDdl(db, QStringLiteral("DROP INDEX idx_pedidos_empresa"));
}

// Counters keep an offline copy of the company's customers and refresh it
// with only what changed: every write that changes a customer's record (its
// fields, addresses, price-table links) gives it the next number of a
// per-company counter, and a deleted customer leaves its key under such a
// number (see ClienteChanges). Existing customers are numbered by their key,
// which already grows in the order they were made.
void numberCustomerChanges(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("ALTER TABLE clientes ADD COLUMN versao INTEGER NOT NULL DEFAULT 0"));
    Sql::exec(db, QStringLiteral("UPDATE clientes SET versao = cod_cliente"));
    execDdl(db, QStringLiteral("CREATE UNIQUE INDEX idx_clientes_versao ON clientes (cod_empresa, versao)"));
    execDdl(db, QStringLiteral("CREATE TABLE cliente_versoes (cod_empresa INTEGER PRIMARY KEY REFERENCES "
                               "empresas(cod_empresa) ON DELETE CASCADE, ultima_versao INTEGER NOT NULL)"));
    Sql::exec(db, QStringLiteral("INSERT INTO cliente_versoes (cod_empresa, ultima_versao)"
                                 " SELECT cod_empresa, MAX(versao) FROM clientes GROUP BY cod_empresa"));
    execDdl(db, QStringLiteral("CREATE TABLE clientes_removidos (cod_empresa INTEGER NOT NULL REFERENCES "
                               "empresas(cod_empresa) ON DELETE CASCADE, cod_cliente INTEGER NOT NULL,"
                               " versao INTEGER NOT NULL, PRIMARY KEY (cod_empresa, versao))"));
}

// Reads whose cost followed the size of the company's customers and
// orders. An order search of digits (a ROL, mostly) reads the names that
// hold a digit from a partial index of their orders, which few names have,
// instead of testing every order's name (see the order list); the count of
// active customers reads an index instead of every customer.
void indexGrowingReads(QSqlDatabase &db)
{
    execDdl(db, QStringLiteral("CREATE INDEX idx_pedidos_nome_com_digito ON pedidos (cod_empresa, rol) WHERE %1")
                    .arg(PedidoStore::nameHasDigit(db)));
    execDdl(db, QStringLiteral("CREATE INDEX idx_clientes_ativos ON clientes (cod_empresa, is_active)"));
}

// The customer searches look for a piece of text anywhere in six columns,
// which no ordinary index serves. On SQLite a trigram index of those
// columns (FTS5, kept by triggers in the writer's transaction) gives the
// few customers that can match, which the search then tests as before
// (PostgreSQL: see indexTextOnPostgres).
void indexCustomerText(QSqlDatabase &db)
{
    if (Sql::isPostgres(db))
        return;
    const QString columns = QStringLiteral("nome, email, celular, telefone, cpf, cnpj");
    const auto values = [](const QString &row) {
        return QStringLiteral("%1.nome, %1.email, %1.celular, %1.telefone, %1.cpf, %1.cnpj").arg(row);
    };
    Sql::exec(db, QStringLiteral("CREATE VIRTUAL TABLE clientes_busca USING fts5(%1, content='clientes',"
                                 " content_rowid='cod_cliente', tokenize='trigram')")
                      .arg(columns));
    Sql::exec(db, QStringLiteral("INSERT INTO clientes_busca (clientes_busca) VALUES ('rebuild')"));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER clientes_busca_inclui AFTER INSERT ON clientes BEGIN"
                                 " INSERT INTO clientes_busca (rowid, %1) VALUES (new.cod_cliente, %2); END")
                      .arg(columns, values(QStringLiteral("new"))));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER clientes_busca_exclui AFTER DELETE ON clientes BEGIN"
                                 " INSERT INTO clientes_busca (clientes_busca, rowid, %1)"
                                 " VALUES ('delete', old.cod_cliente, %2); END")
                      .arg(columns, values(QStringLiteral("old"))));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER clientes_busca_altera AFTER UPDATE OF %1 ON clientes BEGIN"
                                 " INSERT INTO clientes_busca (clientes_busca, rowid, %1)"
                                 " VALUES ('delete', old.cod_cliente, %2);"
                                 " INSERT INTO clientes_busca (rowid, %1) VALUES (new.cod_cliente, %3); END")
                      .arg(columns, values(QStringLiteral("old")), values(QStringLiteral("new"))));
}

// The order search looks for a piece of text in the customer's name kept on
// each order; on SQLite a trigram index of those names, kept like the
// customers' one (see indexCustomerText), gives the orders that can match.
void indexOrderNames(QSqlDatabase &db)
{
    if (Sql::isPostgres(db))
        return;
    Sql::exec(db, QStringLiteral("CREATE VIRTUAL TABLE pedidos_busca USING fts5(nome_cliente, content='pedidos',"
                                 " content_rowid='id_pedido', tokenize='trigram')"));
    Sql::exec(db, QStringLiteral("INSERT INTO pedidos_busca (pedidos_busca) VALUES ('rebuild')"));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER pedidos_busca_inclui AFTER INSERT ON pedidos BEGIN"
                                 " INSERT INTO pedidos_busca (rowid, nome_cliente) VALUES (new.id_pedido,"
                                 " new.nome_cliente); END"));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER pedidos_busca_exclui AFTER DELETE ON pedidos BEGIN"
                                 " INSERT INTO pedidos_busca (pedidos_busca, rowid, nome_cliente)"
                                 " VALUES ('delete', old.id_pedido, old.nome_cliente); END"));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER pedidos_busca_altera AFTER UPDATE OF nome_cliente ON pedidos BEGIN"
                                 " INSERT INTO pedidos_busca (pedidos_busca, rowid, nome_cliente)"
                                 " VALUES ('delete', old.id_pedido, old.nome_cliente);"
                                 " INSERT INTO pedidos_busca (rowid, nome_cliente) VALUES (new.id_pedido,"
                                 " new.nome_cliente); END"));
}

// PostgreSQL's counterpart of those trigram indexes is pg_trgm, an
// extension shipped with PostgreSQL that the database's owner may add (it is
// trusted) but a role without that right may not. Where it can be added,
// GIN trigram indexes serve the very LIKE tests the searches make; where it
// cannot, the searches test every row of the company, as before, and the
// server says so. A database administrator may add the extension later and
// make the two indexes by hand (server/README.md).
void indexTextOnPostgres(QSqlDatabase &db)
{
    if (!Sql::isPostgres(db))
        return;
    Sql::exec(db, QStringLiteral("SAVEPOINT trigramas"));
    QSqlQuery extension(db);
    if (!extension.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"))) {
        qWarning().noquote() << "pg_trgm could not be added, text searches will read every row:"
                             << extension.lastError().text();
        extension.finish();
        Sql::exec(db, QStringLiteral("ROLLBACK TO SAVEPOINT trigramas"));
        return;
    }
    Sql::exec(db, QStringLiteral("RELEASE SAVEPOINT trigramas"));
    QStringList customerColumns;
    for (const char *column : {"nome", "email", "celular", "telefone", "cpf", "cnpj"})
        customerColumns << QStringLiteral("LOWER(%1) gin_trgm_ops").arg(QLatin1String(column));
    Sql::exec(db, QStringLiteral("CREATE INDEX idx_clientes_busca ON clientes USING gin (%1)")
                      .arg(customerColumns.join(QStringLiteral(", "))));
    Sql::exec(db, QStringLiteral("CREATE INDEX idx_pedidos_busca ON pedidos USING gin (LOWER(nome_cliente)"
                                 " gin_trgm_ops)"));
}

// Lists and the dashboard counted the company's orders and customers row
// by row, which grows with the shop: counters kept beside every change
// answer instead (see KeptCounts).
void keepListCounts(QSqlDatabase &db)
{
    KeptCountsSchema::create(db);
}

// A customer page far from the first finds its keys by walking the name
// index alone (see the customer list). PostgreSQL reads an expression
// index alone only when it also holds the columns the expression is made
// of; so there the index carries the name too.
void coverCustomerNames(QSqlDatabase &db)
{
    if (!Sql::isPostgres(db))
        return;
    Sql::exec(db, QStringLiteral("DROP INDEX idx_clientes_nome_ordem"));
    Sql::exec(db, QStringLiteral("CREATE INDEX idx_clientes_nome_ordem ON clientes (cod_empresa, LOWER(nome),"
                                 " cod_cliente) INCLUDE (nome)"));
}

const QList<std::function<void(QSqlDatabase &)>> &steps()
{
    static const QList<std::function<void(QSqlDatabase &)>> all{
        createBaseSchema,        createOrderSchema,   neverReuseKeys,
        indexCustomerNames,      createLoginFailures, createAddressLoginFailures,
        indexCustomerOrder,      createWriteReplays,  indexOrderDeliveries,
        fingerprintWriteReplays, indexDueApprovals,   indexShopSizeReads,
        numberCustomerChanges,   indexGrowingReads,   indexCustomerText,
        indexOrderNames,         indexTextOnPostgres, keepListCounts,
        coverCustomerNames};
    return all;
}

// Several instances may start together on one PostgreSQL database: one
// migrates while the others wait for it, then find nothing left to do.
// (SQLite takes its write lock in the step's own transaction.)
class MigrationLock
{
public:
    explicit MigrationLock(QSqlDatabase &db)
        : m_db(db)
    {
        if (Sql::isPostgres(m_db))
            Sql::exec(m_db, QStringLiteral("SELECT pg_advisory_lock(?)"), {kKey});
    }
    ~MigrationLock()
    {
        if (Sql::isPostgres(m_db))
            QSqlQuery(m_db).exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kKey));
    }
    MigrationLock(const MigrationLock &) = delete;
    MigrationLock &operator=(const MigrationLock &) = delete;

private:
    static constexpr qint64 kKey = 0x5370696e57656c6c; // "SpinWell"
    QSqlDatabase &m_db;
};

} // namespace

int latestVersion()
{
    return static_cast<int>(steps().size());
}

bool hasTextIndexes(QSqlDatabase &db)
{
    if (!Sql::isPostgres(db))
        return true;
    QSqlQuery found =
        Sql::exec(db, QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema()"
                                     " AND indexname = 'idx_clientes_busca'"));
    return found.next();
}

bool apply(QSqlDatabase &db, QString *error)
{
    return applyUpTo(db, latestVersion(), error);
}

bool applyUpTo(QSqlDatabase &db, int target, QString *error)
{
    const bool sqlite = !Sql::isPostgres(db);
    try {
        MigrationLock lock(db);
        Sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY "
                                     "KEY, applied_at TEXT NOT NULL)"));
        QSqlQuery current =
            Sql::exec(db, QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
        const int version = current.next() ? current.value(0).toInt() : 0;
        current.finish();
        if (version > latestVersion()) {
            *error = QStringLiteral("database schema version %1 is newer than this server (%2)")
                         .arg(version)
                         .arg(latestVersion());
            return false;
        }
        // A step that rebuilds a table drops the old one, which with foreign
        // keys enforced would cascade to every row referring to it; SQLite
        // takes this switch only outside a transaction. Each step checks the
        // references itself before it commits.
        if (sqlite)
            Sql::exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
        for (int next = version + 1; next <= std::min(target, latestVersion()); ++next) {
            Sql::Transaction transaction(db);
            steps().at(next - 1)(db);
            Sql::exec(db, QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"),
                      {next, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
            transaction.commit();
        }
        if (sqlite)
            Sql::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        return true;
    } catch (const SqlFailure &failure) {
        *error = QString::fromStdString(failure.what());
        if (sqlite)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        return false;
    }
}

} // namespace Migrations
