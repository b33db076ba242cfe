// Creates sent with an "Idempotency-Key": the first answer given again to
// the same request, refusals of a key used for another request or still in
// use, and how long keys are kept.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "TestServer.h"
#include "auth/Caller.h"
#include "auth/PasswordHasher.h"
#include "demo/DemoSeeder.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "platform/Database.h"
#include "platform/Migrations.h"
#include "platform/Sql.h"
#include "resources/WriteReplay.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kKey = QStringLiteral("envio-0001-abcd");
const QString kCustomers = QStringLiteral("/api/Clientes/v1");

QByteArray customerBody(const QString &name)
{
    return QJsonDocument(QJsonObject{{"nome", name},
                                     {"celular", "(11) 90000-0000"},
                                     {"flgTipoCliente", "F"},
                                     {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 1},
                                                                              {"flgPadrao", "Y"}}}}})
        .toJson(QJsonDocument::Compact);
}

// The same JSON spaced out and with its members in reverse order.
QByteArray rewritten(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QStringList keys = object.keys();
    QByteArray spaced("{");
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        const QByteArray value = QJsonDocument(QJsonArray{object.value(*key)}).toJson(QJsonDocument::Compact);
        spaced += (key == keys.crbegin() ? "\n  \"" : ",\n  \"") + key->toUtf8() + "\" : " +
                  value.mid(1, value.size() - 2);
    }
    return spaced + "\n}";
}

HttpRequest customerCreate(const QByteArray &body, const QString &key)
{
    HttpRequest request;
    request.method = "POST";
    request.path = kCustomers.toStdString();
    request.body = body.toStdString();
    request.headers.emplace("Idempotency-Key", key.toStdString());
    return request;
}
} // namespace

class TstServerReplay : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void sentAgainGetsTheFirstAnswer_data();
    void sentAgainGetsTheFirstAnswer();
    void keyOfAnotherRequestIsRefused_data();
    void keyOfAnotherRequestIsRefused();
    void keyOfARunningRequestIsBusyUntilItEnds();
    void refusedWorkKeepsNoKey();
    void keysAreKeptThirtyDays_data();
    void keysAreKeptThirtyDays();
    void keysKeptBeforeFingerprintsAreStillAnswered();

private:
    qint64 count(const QString &table)
    {
        auto lease = m_server->database().lease();
        QSqlQuery query = Sql::exec(lease.db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return query.next() ? query.value(0).toLongLong() : -1;
    }
    Caller callerOf(const QString &username)
    {
        auto lease = m_server->database().lease();
        QSqlQuery query = Sql::exec(lease.db(),
                                    QStringLiteral("SELECT u.id_usuario, u.cod_empresa FROM usuarios u JOIN empresas"
                                                   " e ON e.cod_empresa = u.cod_empresa WHERE e.codigo = ? AND"
                                                   " u.username = ?"),
                                    {TestServer::kDemo, username});
        Caller caller;
        if (query.next()) {
            caller.userId = query.value(0).toLongLong();
            caller.companyId = query.value(1).toLongLong();
        }
        caller.username = username;
        return caller;
    }

    std::unique_ptr<TestServer> m_server;
};

void TstServerReplay::sentAgainGetsTheFirstAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("status");
    QTest::newRow("order") << QStringLiteral("/api/Pedidos/v1")
                           << QJsonDocument(OrderFixtures::body({{1, 60.0}})).toJson(QJsonDocument::Compact)
                           << QStringLiteral("pedidos") << 201;
    // "pedidoRol" 0 stands for an order the test makes first.
    QTest::newRow("manual payment") << QStringLiteral("/api/Pagamentos/v1/registrar-manual")
                                    << QByteArray(R"({"pedidoRol":0,"valor":25.5,"formaPagamento":"DINHEIRO",)"
                                                  R"("parcelas":1})")
                                    << QStringLiteral("transacoes_pagamento") << 201;
    QTest::newRow("credit top-up") << QStringLiteral("/api/Clientes/v1/2/adicionar-saldo")
                                   << QByteArray(R"({"valor":10,"formaPagamento":"DINHEIRO"})")
                                   << QStringLiteral("transacoes_pagamento") << 200;
    QTest::newRow("customer") << kCustomers << customerBody(QStringLiteral("Nova Cliente"))
                              << QStringLiteral("clientes") << 201;
}

void TstServerReplay::sentAgainGetsTheFirstAnswer()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, table);
    QFETCH(int, status);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = OrderFixtures::create(*client, {{1, 80.0}});
    body.replace(QByteArray(R"("pedidoRol":0)"), QByteArray(R"("pedidoRol":)" + QByteArray::number(rol)));
    const qint64 before = count(table);

    client->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const ApiResult first = client->send(QStringLiteral("POST"), path, body);
    QCOMPARE(first.status, status);
    QVERIFY(first.header(QStringLiteral("Idempotent-Replayed")).isEmpty());
    QCOMPARE(count(table), before + 1);

    const ApiResult again = client->send(QStringLiteral("POST"), path, rewritten(body));
    QCOMPARE(again.status, status);
    QCOMPARE(again.body, first.body);
    QCOMPARE(again.header(QStringLiteral("Idempotent-Replayed")), QStringLiteral("true"));
    QCOMPARE(count(table), before + 1);

    // Without the key the same body is another record.
    client->setHeader(QStringLiteral("Idempotency-Key"), QString());
    QCOMPARE(client->send(QStringLiteral("POST"), path, body).status, status);
    QCOMPARE(count(table), before + 2);
}

void TstServerReplay::keyOfAnotherRequestIsRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("another body") << QStringLiteral("balcao") << kCustomers
                                  << customerBody(QStringLiteral("Outra Pessoa"));
    QTest::newRow("another route") << QStringLiteral("balcao") << QStringLiteral("/api/Clientes/v1/2/adicionar-saldo")
                                   << QByteArray(R"({"valor":10,"formaPagamento":"DINHEIRO"})");
    QTest::newRow("another user") << QStringLiteral("admin") << kCustomers
                                  << customerBody(QStringLiteral("Nova Cliente"));
}

void TstServerReplay::keyOfAnotherRequestIsRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    balcao->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const ApiResult first =
        balcao->send(QStringLiteral("POST"), kCustomers, customerBody(QStringLiteral("Nova Cliente")));
    QCOMPARE(first.status, 201);
    const qint64 customers = count(QStringLiteral("clientes"));
    const qint64 payments = count(QStringLiteral("transacoes_pagamento"));

    auto other = m_server->signedIn(TestServer::kDemo, user);
    other->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const ApiResult refused = other->send(QStringLiteral("POST"), path, body);
    QCOMPARE(refused.status, 422);
    QCOMPARE(refused.object()[QStringLiteral("success")].toBool(true), false);
    QCOMPARE(refused.message(), QStringLiteral("Esta chave de envio já foi usada para outra operação."));
    QVERIFY(refused.header(QStringLiteral("Idempotent-Replayed")).isEmpty());
    QCOMPARE(count(QStringLiteral("clientes")), customers);
    QCOMPARE(count(QStringLiteral("transacoes_pagamento")), payments);

    // The key still stands for its first request.
    const ApiResult again =
        balcao->send(QStringLiteral("POST"), kCustomers, customerBody(QStringLiteral("Nova Cliente")));
    QCOMPARE(again.body, first.body);
}

// A request holds its key from before its work until it commits: a second
// one with the key meanwhile is asked to come back, and once the first gives
// the key back (its work failed) or is taken for abandoned, the request is
// done once.
void TstServerReplay::keyOfARunningRequestIsBusyUntilItEnds()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    client->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const QByteArray body = customerBody(QStringLiteral("Nova Cliente"));
    const Caller caller = callerOf(QStringLiteral("balcao"));
    QVERIFY(caller.userId > 0);
    const qint64 customers = count(QStringLiteral("clientes"));

    QSqlDatabase db;
    {
        auto lease = m_server->database().lease();
        db = lease.db();
    }
    const auto expectBusy = [&] {
        const qint64 before = count(QStringLiteral("clientes"));
        const ApiResult busy = client->send(QStringLiteral("POST"), kCustomers, body);
        QCOMPARE(busy.status, 409);
        QCOMPARE(busy.header(QStringLiteral("Retry-After")), QStringLiteral("1"));
        QCOMPARE(busy.message(),
                 QStringLiteral("Este envio ainda está sendo processado. Tente novamente em instantes."));
        QCOMPARE(count(QStringLiteral("clientes")), before);
    };
    {
        WriteReplay running(db, m_server->clock(), caller, customerCreate(body, kKey));
        QVERIFY(!running.claim());
        expectBusy();
        WriteReplay alongside(db, m_server->clock(), caller, customerCreate(body, kKey));
        try {
            alongside.claim();
            QFAIL("a key in use was claimed twice");
        } catch (const HttpError &error) {
            QCOMPARE(error.status(), 409);
            QCOMPARE(error.retryAfterSeconds(), 1);
        }
    } // ends without its answer: the key is given back
    QCOMPARE(client->send(QStringLiteral("POST"), kCustomers, body).status, 201);
    QCOMPARE(count(QStringLiteral("clientes")), customers + 1);

    // A claim whose request never ended (the server stopped) is taken over
    // once it is old enough; the late request cannot keep its answer then.
    const QString second = kKey + QStringLiteral("-2");
    client->setHeader(QStringLiteral("Idempotency-Key"), second);
    WriteReplay stalled(db, m_server->clock(), caller, customerCreate(body, second));
    QVERIFY(!stalled.claim());
    m_server->clock().advance(WriteReplay::kAbandonedSeconds - 1);
    expectBusy();
    m_server->clock().advance(2);
    QCOMPARE(client->send(QStringLiteral("POST"), kCustomers, body).status, 201);
    QCOMPARE(count(QStringLiteral("clientes")), customers + 2);
    QVERIFY_THROWS_EXCEPTION(HttpError, stalled.remember(WriteReplay::Answer{201, "{}"}));
}

// A request refused inside its work leaves its key free for the corrected one.
void TstServerReplay::refusedWorkKeepsNoKey()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = OrderFixtures::create(*client, {{1, 80.0}});
    client->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const QString path = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    QCOMPARE(client->post(path, QJsonObject{{"pedidoRol", rol + 1000}, {"valor", 10}, {"formaPagamento", "DINHEIRO"},
                                            {"parcelas", 1}})
                 .status,
             404);
    QCOMPARE(client->post(path, QJsonObject{{"pedidoRol", rol}, {"valor", 10}, {"formaPagamento", "DINHEIRO"},
                                            {"parcelas", 1}})
                 .status,
             201);
}

void TstServerReplay::keysAreKeptThirtyDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("replayed");
    QTest::newRow("day 29") << 29 << true;
    QTest::newRow("day 31") << 31 << false;
}

void TstServerReplay::keysAreKeptThirtyDays()
{
    QFETCH(int, days);
    QFETCH(bool, replayed);
    const QByteArray body = customerBody(QStringLiteral("Nova Cliente"));
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    client->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    QCOMPARE(client->send(QStringLiteral("POST"), kCustomers, body).status, 201);
    const qint64 customers = count(QStringLiteral("clientes"));

    m_server->clock().advance(qint64(days) * 24 * 60 * 60);
    auto later = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    later->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const ApiResult again = later->send(QStringLiteral("POST"), kCustomers, body);
    QCOMPARE(again.status, 201);
    QCOMPARE(again.header(QStringLiteral("Idempotent-Replayed")) == u"true", replayed);
    QCOMPARE(count(QStringLiteral("clientes")), customers + (replayed ? 0 : 1));
}

// A key kept by the build before, with only the data of the order it made,
// still answers the order create sent again after the upgrade.
void TstServerReplay::keysKeptBeforeFingerprintsAreStillAnswered()
{
    if (TestDatabase::isPostgres())
        QSKIP("an older database is made as a SQLite file here");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("older.db"));
    const QJsonObject order{{"rol", 7}, {"nomeCliente", "Ana Paula Ribeiro"}};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QString error;
        // The schema before keys were fingerprinted.
        QVERIFY2(Migrations::applyUpTo(db, 9, &error), qPrintable(error));
        PasswordHasher hasher(PasswordHasher::Strength::Minimal);
        QVERIFY(DemoSeeder(db, hasher,
                           {TestServer::kAdminPassword, TestServer::kBalcaoPassword, TestServer::kOficinaPassword})
                    .seed());
        Sql::exec(db,
                  QStringLiteral("INSERT INTO envios_repetidos (cod_empresa, chave, rota, resposta, criado_em)"
                                 " SELECT cod_empresa, ?, 'pedido', ?, ? FROM empresas WHERE codigo = ?"),
                  {kKey, QString::fromUtf8(QJsonDocument(QJsonObject{{"data", order}}).toJson(QJsonDocument::Compact)),
                   ManualClock().nowSeconds(), TestServer::kDemo});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, TestServer::testLimits(), file);

    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 orders = count(QStringLiteral("pedidos"));
    client->setHeader(QStringLiteral("Idempotency-Key"), kKey);
    const ApiResult again = client->post(QStringLiteral("/api/Pedidos/v1"), OrderFixtures::body({{1, 60.0}}));
    QCOMPARE(again.status, 201);
    QCOMPARE(again.header(QStringLiteral("Idempotent-Replayed")), QStringLiteral("true"));
    QCOMPARE(again.data().toObject(), order);
    QCOMPARE(again.message(), QStringLiteral("Pedido criado com sucesso."));
    QCOMPARE(count(QStringLiteral("pedidos")), orders);
}

QTEST_GUILESS_MAIN(TstServerReplay)
#include "tst_server_replay.moc"
