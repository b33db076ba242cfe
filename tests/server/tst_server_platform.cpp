// What every resource shares: hostile input, body limits, concurrency, plus
// the small resources (company, uploads, postal codes) and the demo seed.
#include "ApiClient.h"
#include "ManualClock.h"
#include "OrderFixtures.h"
#include "SpinWellServer.h"
#include "TestServer.h"
#include "auth/PasswordHasher.h"
#include "demo/DemoSeeder.h"
#include "platform/Database.h"
#include "platform/DatabaseAddress.h"
#include "platform/Migrations.h"
#include "platform/Sql.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
QByteArray pngBytes(qsizetype size)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    bytes.append(size - bytes.size(), '\x01');
    return bytes;
}

// Sends raw request text and answers the status line, so that the request
// can leave out headers every HTTP client library would add.
QByteArray rawStatusLine(int port, const QByteArray &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<quint16>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::send(fd, request.constData(), static_cast<size_t>(request.size()), 0) == request.size()) {
        char buffer[512];
        while (!answer.contains("\r\n")) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
    }
    ::close(fd);
    return answer.left(answer.indexOf("\r\n"));
}

int totalOf(ApiClient &client, const QString &path)
{
    return client.get(path).object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")].toInt();
}
} // namespace

class TstServerPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server = std::make_unique<TestServer>(); }
    void cleanupTestCase() { m_server.reset(); }

    void injectionInFiltersFindsNothing_data();
    void injectionInFiltersFindsNothing();
    void unknownSortFieldsAreRefused_data();
    void unknownSortFieldsAreRefused();
    void badListParametersAreRefused_data();
    void badListParametersAreRefused();
    void malformedAndOversizedBodies_data();
    void malformedAndOversizedBodies();
    void unknownPathsAnswerTheEnvelope();
    void bodilessWritesWithoutLengthAreAccepted_data();
    void bodilessWritesWithoutLengthAreAccepted();
    void companySettingsStayInTheCompany();
    void uploadKeepsPicturesOnly();
    void postalCodes_data();
    void postalCodes();
    void concurrentClientsLoseNoWrites();
    void demoSeedIsIdempotent();
    void deletedKeysAreNotReused_data();
    void deletedKeysAreNotReused();
    void olderDatabaseKeepsItsRowsAndStopsReusingKeys();
    void readsApplyDueApprovalsOnADatabaseFile();
    void databaseAddresses_data();
    void databaseAddresses();

private:
    std::unique_ptr<TestServer> m_server;
};

void TstServerPlatform::injectionInFiltersFindsNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    const QStringList payloads{QStringLiteral("' OR '1'='1"), QStringLiteral("x'); DROP TABLE clientes; --"),
                               QStringLiteral("\" OR 1=1 --"),
                               QStringLiteral("%' UNION SELECT senha_hash FROM usuarios --"),
                               QStringLiteral("\\' OR 1=1 --")};
    const QList<QPair<QString, QString>> targets{
        {QStringLiteral("/api/Clientes/v1"), QStringLiteral("defFilter")},
        {QStringLiteral("/api/Clientes/v1"), QStringLiteral("nome")},
        {QStringLiteral("/api/Clientes/v1"), QStringLiteral("email")},
        {QStringLiteral("/api/Clientes/v1"), QStringLiteral("cpf")},
        {QStringLiteral("/api/Clientes/v1/queryForFilter"), QStringLiteral("defFilter")},
        {QStringLiteral("/api/Produtos/v1"), QStringLiteral("defFilter")},
        {QStringLiteral("/api/Produtos/v1"), QStringLiteral("desProduto")},
        {QStringLiteral("/api/Tabelacoes/v1"), QStringLiteral("search")},
        {QStringLiteral("/api/Tabelacoes/v1"), QStringLiteral("desTabelacao")},
        {QStringLiteral("/api/Tabelacoes/v1/queryForFilter"), QStringLiteral("defFilter")},
        {QStringLiteral("/api/Usuarios/v1"), QStringLiteral("defFilter")},
        {QStringLiteral("/api/Usuarios/v1"), QStringLiteral("username")},
        {QStringLiteral("/api/Permissoes/v1"), QStringLiteral("defFilter")},
    };
    for (const auto &[path, key] : targets) {
        for (int i = 0; i < payloads.size(); ++i)
            QTest::addRow("%s %s #%d", qPrintable(path), qPrintable(key), i)
                << path + u'?' + key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(payloads.at(i)))
                << key;
    }
}

void TstServerPlatform::injectionInFiltersFindsNothing()
{
    QFETCH(QString, path);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult result = admin->get(path);
    QCOMPARE(result.status, 200);
    QCOMPARE(result.data().toArray().size(), 0);
    QCOMPARE(totalOf(*admin, QStringLiteral("/api/Clientes/v1")), 24);
}

void TstServerPlatform::unknownSortFieldsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("orderBy");
    const QStringList orders{QStringLiteral("nome; DROP TABLE clientes"),
                             QStringLiteral("(SELECT senha_hash FROM usuarios)"),
                             QStringLiteral("nome asc, 1"),
                             QStringLiteral("nome sideways"),
                             QStringLiteral("senha_hash asc"),
                             QStringLiteral("1 desc")};
    for (const QString &path :
         {QStringLiteral("/api/Clientes/v1"), QStringLiteral("/api/Clientes/v1/queryForFilter"),
          QStringLiteral("/api/Produtos/v1"), QStringLiteral("/api/Tabelacoes/v1"),
          QStringLiteral("/api/Usuarios/v1"), QStringLiteral("/api/Permissoes/v1")}) {
        for (const QString &order : orders)
            QTest::addRow("%s %s", qPrintable(path), qPrintable(order)) << path << order;
    }
}

void TstServerPlatform::unknownSortFieldsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, orderBy);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult result = admin->get(withQuery(path, {{QStringLiteral("newOrderBy"), orderBy}}));
    QCOMPARE(result.status, 400);
    QVERIFY(result.message().contains(QStringLiteral("Ordenação")));
}

void TstServerPlatform::badListParametersAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("page zero") << "/api/Clientes/v1?pageNum=0";
    QTest::newRow("page as text") << "/api/Produtos/v1?pageNum=um";
    QTest::newRow("negative page size") << "/api/Usuarios/v1?itemsPerPage=-5";
    QTest::newRow("flag") << "/api/Clientes/v1?isActive=1%20OR%201";
    QTest::newRow("customer type") << "/api/Clientes/v1?flgTipoCliente=X";
    QTest::newRow("table type") << "/api/Tabelacoes/v1?flgTipo=Z";
    QTest::newRow("product code") << "/api/Produtos/v1?codProduto=1%20OR%201";
    QTest::newRow("user key") << "/api/Permissoes/v1?IdUsuario=1%20OR%201";
}

void TstServerPlatform::badListParametersAreRefused()
{
    QFETCH(QString, path);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult result = admin->get(path);
    QCOMPARE(result.status, 400);
    QVERIFY(!result.message().isEmpty());
}

void TstServerPlatform::malformedAndOversizedBodies_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("truncated json") << "POST"
                                    << "/api/Clientes/v1" << QByteArray(R"({"nome":"A")") << 400;
    QTest::newRow("not json") << "PUT"
                              << "/api/Produtos/v1/1" << QByteArray("desProduto=X") << 400;
    QTest::newRow("empty body") << "POST"
                                << "/api/Tabelacoes/v1" << QByteArray() << 400;
    QTest::newRow("list for object") << "PUT"
                                     << "/api/Config/v1/empresa" << QByteArray("[]") << 400;
    QTest::newRow("number for text") << "POST"
                                     << "/api/Produtos/v1" << QByteArray(R"({"desProduto":12})") << 400;
    QTest::newRow("repeated field") << "POST"
                                    << "/api/Produtos/v1" << QByteArray(R"({"desProduto":"A","desProduto":"B"})")
                                    << 400;
    QTest::newRow("repeated field spelled with an escape")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"A","des\u0050roduto":"B"})") << 400;
    QTest::newRow("repeated field in a nested object")
        << "POST"
        << "/api/Clientes/v1"
        << QByteArray(R"({"nome":"A","celular":"1","lstTabelacoes":[{"codTabelacao":1,"flgPadrao":"Y","flgPadrao":"N"}]})")
        << 400;
    QTest::newRow("NUL in a text") << "PUT"
                                   << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"Camisa\u0000 social"})")
                                   << 400;
    QTest::newRow("NUL in a field name") << "POST"
                                         << "/api/Produtos/v1" << QByteArray(R"({"desProduto":"A","x\u0000":1})")
                                         << 400;
    QTest::newRow("raw NUL in a text")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray("{\"desProduto\":\"Camisa\0 social\"}", 31) << 400;
    QTest::newRow("raw control character in a text")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray("{\"desProduto\":\"Camisa\x01 social\"}") << 400;
    QTest::newRow("lone high surrogate")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"Camisa \ud800"})") << 400;
    QTest::newRow("lone low surrogate")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"\udc54 social"})") << 400;
    QTest::newRow("high surrogate before a letter")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"Camisa \ud83d\u0041"})") << 400;
    QTest::newRow("surrogate pair reversed")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray(R"({"desProduto":"Camisa \udc54\ud83d"})") << 400;
    QTest::newRow("lone surrogate in a field name")
        << "POST"
        << "/api/Produtos/v1" << QByteArray(R"({"desProduto":"A","x\ud800":1})") << 400;
    QTest::newRow("surrogate in UTF-8")
        << "PUT"
        << "/api/Produtos/v1/1" << QByteArray("{\"desProduto\":\"Camisa \xed\xa0\x80\"}") << 400;
    QTest::newRow("two megabytes of json")
        << "POST"
        << "/api/Produtos/v1"
        << QByteArray(R"({"desProduto":")") + QByteArray(2 * 1024 * 1024, 'a') + QByteArray(R"("})") << 413;
    QTest::newRow("beyond the transport limit")
        << "POST"
        << "/api/Clientes/v1" << QByteArray(7 * 1024 * 1024, ' ') << 413;
}

void TstServerPlatform::malformedAndOversizedBodies()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult result = admin->send(method, path, body);
    QCOMPARE(result.status, status);
    QCOMPARE(result.object().value(QStringLiteral("success")).toBool(true), false);
    QVERIFY(!result.message().isEmpty());
    QCOMPARE(totalOf(*admin, QStringLiteral("/api/Produtos/v1")), 30);
    QCOMPARE(admin->get(QStringLiteral("/api/Produtos/v1/1"))
                 .first()
                 .value(QStringLiteral("desProduto"))
                 .toString(),
             QStringLiteral("Camisa social"));
}

void TstServerPlatform::unknownPathsAnswerTheEnvelope()
{
    ApiClient client(m_server->port());
    const ApiResult result = client.get(QStringLiteral("/api/Nada/v1"));
    QCOMPARE(result.status, 404);
    QCOMPARE(result.object().value(QStringLiteral("success")).toBool(true), false);
    QCOMPARE(client.get(QStringLiteral("/files/../../etc/passwd")).status, 404);
}

void TstServerPlatform::bodilessWritesWithoutLengthAreAccepted_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("status");
    // No Content-Length and no body: HTTP/1.1 says the body is empty.
    QTest::newRow("logout") << QByteArray("POST") << QByteArray("/api/Auth/v1/logout") << QByteArray("200");
    QTest::newRow("put reaches the session check")
        << QByteArray("PUT") << QByteArray("/api/Clientes/v1/1") << QByteArray("401");
    QTest::newRow("patch reaches the session check")
        << QByteArray("PATCH") << QByteArray("/api/Pedidos/v1/1/status") << QByteArray("401");
}

void TstServerPlatform::bodilessWritesWithoutLengthAreAccepted()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, status);
    const QByteArray line = rawStatusLine(
        m_server->port(), method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
    QCOMPARE(line.split(' ').value(1), status);
}

void TstServerPlatform::companySettingsStayInTheCompany()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    QJsonObject company = workshop->get(QStringLiteral("/api/Config/v1/empresa")).data().toObject();
    QCOMPARE(company.value(QStringLiteral("cidade")).toString(), QStringLiteral("São Paulo"));
    QVERIFY(company.value(QStringLiteral("id")).toInt() > 0);

    company.insert(QStringLiteral("nome"), QStringLiteral("Lavanderia Central"));
    company.insert(QStringLiteral("uf"), QStringLiteral("rj"));
    const ApiResult saved = admin->put(QStringLiteral("/api/Config/v1/empresa"), company);
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.message(), QStringLiteral("Configurações atualizadas com sucesso"));
    QCOMPARE(workshop->get(QStringLiteral("/api/Config/v1/empresa")).data()[QStringLiteral("uf")].toString(),
             QStringLiteral("RJ"));
    QCOMPARE(other->get(QStringLiteral("/api/Config/v1/empresa")).data()[QStringLiteral("nome")].toString(),
             QStringLiteral("Outra Lavanderia"));

    QCOMPARE(workshop->put(QStringLiteral("/api/Config/v1/empresa"), company).status, 403);
    company.insert(QStringLiteral("uf"), QStringLiteral("São Paulo"));
    QCOMPARE(admin->put(QStringLiteral("/api/Config/v1/empresa"), company).status, 400);
    company.insert(QStringLiteral("uf"), QStringLiteral("SP"));
    company.insert(QStringLiteral("nome"), QStringLiteral(""));
    QCOMPARE(admin->put(QStringLiteral("/api/Config/v1/empresa"), company).status, 400);
}

void TstServerPlatform::uploadKeepsPicturesOnly()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const QByteArray picture = pngBytes(4096);
    const ApiResult stored = admin->upload(QStringLiteral("/api/Storage/upload"), picture,
                                           QStringLiteral("camisa.png"), QStringLiteral("image/png"));
    QCOMPARE(stored.status, 200);
    const QString url = stored.first().value(QStringLiteral("url")).toString();
    const QString prefix = QStringLiteral("http://127.0.0.1:%1/files/").arg(m_server->port());
    QVERIFY2(url.startsWith(prefix), qPrintable(url));
    QVERIFY(!url.contains(QStringLiteral("camisa")));

    ApiClient anonymous(m_server->port());
    const ApiResult served = anonymous.get(url.mid(prefix.size() - 7));
    QCOMPARE(served.status, 200);
    QCOMPARE(served.contentType, QStringLiteral("image/png"));
    QCOMPARE(served.body, picture);

    const ApiResult text =
        admin->upload(QStringLiteral("/api/Storage/upload"), QByteArray("<?php system($_GET['c']); ?>"),
                      QStringLiteral("foto.png"), QStringLiteral("image/png"));
    QCOMPARE(text.status, 400);
    const ApiResult html = admin->upload(QStringLiteral("/api/Storage/upload"),
                                         QByteArray("<html><script>alert(1)</script></html>"),
                                         QStringLiteral("foto.jpg"), QStringLiteral("image/jpeg"));
    QCOMPARE(html.status, 400);
    const ApiResult large =
        admin->upload(QStringLiteral("/api/Storage/upload"), pngBytes(5 * 1024 * 1024 + 1),
                      QStringLiteral("grande.png"), QStringLiteral("image/png"));
    QCOMPARE(large.status, 413);
    QCOMPARE(QDir(m_server->filesDirectory()).entryList(QDir::Files).size(), 1);

    QCOMPARE(anonymous
                 .upload(QStringLiteral("/api/Storage/upload"), picture, QStringLiteral("a.png"),
                         QStringLiteral("image/png"))
                 .status,
             401);
    auto counter = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QCOMPARE(counter
                 ->upload(QStringLiteral("/api/Storage/upload"), picture, QStringLiteral("a.png"),
                          QStringLiteral("image/png"))
                 .status,
             200);
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    QCOMPARE(workshop
                 ->upload(QStringLiteral("/api/Storage/upload"), picture, QStringLiteral("a.png"),
                          QStringLiteral("image/png"))
                 .status,
             403);
}

void TstServerPlatform::postalCodes_data()
{
    QTest::addColumn<QString>("cep");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("localidade");
    QTest::addColumn<bool>("erro");
    QTest::newRow("known") << "01001000" << 200 << "São Paulo" << false;
    QTest::newRow("known in Rio") << "22021001" << 200 << "Rio de Janeiro" << false;
    QTest::newRow("unknown") << "99999999" << 200 << "" << true;
    QTest::newRow("too short") << "0100100" << 400 << "" << false;
    QTest::newRow("not digits") << "0100100a" << 400 << "" << false;
}

void TstServerPlatform::postalCodes()
{
    QFETCH(QString, cep);
    QFETCH(int, status);
    QFETCH(QString, localidade);
    QFETCH(bool, erro);
    ApiClient anonymous(m_server->port());
    const ApiResult result = anonymous.get(QStringLiteral("/ws/%1/json/").arg(cep));
    QCOMPARE(result.status, status);
    if (status != 200)
        return;
    QCOMPARE(result.object().value(QStringLiteral("localidade")).toString(), localidade);
    QCOMPARE(result.object().value(QStringLiteral("erro")).toBool(), erro);
    if (!erro) {
        QVERIFY(!result.object().value(QStringLiteral("logradouro")).toString().isEmpty());
        QVERIFY(!result.object().value(QStringLiteral("bairro")).toString().isEmpty());
        QCOMPARE(result.object().value(QStringLiteral("uf")).toString().size(), 2);
    }
}

void TstServerPlatform::concurrentClientsLoseNoWrites()
{
    constexpr int kClients = 6;
    constexpr int kTopUps = 15;
    constexpr int kCreates = 4;
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const double before =
        admin->get(QStringLiteral("/api/Clientes/v1/3")).first().value(QStringLiteral("creditos")).toDouble();
    const int customersBefore = totalOf(*admin, QStringLiteral("/api/Clientes/v1"));

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            ApiClient client(m_server->port());
            if (client.login(TestServer::kDemo, QStringLiteral("balcao"), TestServer::kBalcaoPassword)
                    .status != 200)
                ++failures;
            for (int i = 0; i < kTopUps; ++i) {
                if (client
                        .post(QStringLiteral("/api/Clientes/v1/3/adicionar-saldo"),
                              QJsonObject{{"valor", 0.05}, {"formaPagamento", "PIX"}})
                        .status != 200)
                    ++failures;
                if (client.get(QStringLiteral("/api/Clientes/v1?itemsPerPage=5")).status != 200)
                    ++failures;
            }
            for (int i = 0; i < kCreates; ++i) {
                const QJsonObject body{
                    {"nome", QStringLiteral("Concorrente %1-%2").arg(c).arg(i)},
                    {"celular", "(11) 90000-0000"},
                    {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 1}, {"flgPadrao", "Y"}}}}};
                if (client.post(QStringLiteral("/api/Clientes/v1"), body).status != 201)
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    QCOMPARE(failures.load(), 0);
    const double after =
        admin->get(QStringLiteral("/api/Clientes/v1/3")).first().value(QStringLiteral("creditos")).toDouble();
    QCOMPARE(qRound64(after * 100), qRound64(before * 100) + kClients * kTopUps * 5);
    QCOMPARE(totalOf(*admin, QStringLiteral("/api/Clientes/v1")), customersBefore + kClients * kCreates);
}

void TstServerPlatform::demoSeedIsIdempotent()
{
    const TestDatabase place;
    Database database(place.location());
    QString error;
    QVERIFY2(database.open(&error), qPrintable(error));
    const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
    auto lease = database.lease();
    const DemoPasswords passwords{QStringLiteral("a-senha"), QStringLiteral("b-senha"),
                                  QStringLiteral("c-senha")};
    QVERIFY(DemoSeeder(lease.db(), hasher, passwords).seed());
    QVERIFY(!DemoSeeder(lease.db(), hasher, passwords).seed());
    const QList<QPair<QString, int>> counts{{QStringLiteral("empresas"), 1},
                                            {QStringLiteral("usuarios"), 3},
                                            {QStringLiteral("clientes"), 24},
                                            {QStringLiteral("produtos"), 30},
                                            {QStringLiteral("tabelacoes"), 3}};
    for (const auto &[table, expected] : counts) {
        QSqlQuery query = Sql::exec(lease.db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), expected);
    }
    // Every seeded customer follows the rules the editor keeps.
    QSqlQuery defaults = Sql::exec(
        lease.db(),
        QStringLiteral("SELECT COUNT(*) FROM clientes c WHERE (SELECT COUNT(*) FROM cliente_tabelacoes t"
                       " WHERE t.cod_cliente = c.cod_cliente AND t.flg_padrao = 'Y') <> 1"
                       " OR (SELECT COUNT(*) FROM enderecos e WHERE e.cod_cliente = c.cod_cliente"
                       " AND e.flg_endereco_padrao = 'Y') <> 1"));
    QVERIFY(defaults.next());
    QCOMPARE(defaults.value(0).toInt(), 0);
}

void TstServerPlatform::deletedKeysAreNotReused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::newRow("customer") << "/api/Clientes/v1"
                              << QByteArray(R"({"nome":"Chave Nova","celular":"(11) 90000-0000","flgTipoCliente":"F",
                                   "lstTabelacoes":[{"codTabelacao":1,"flgPadrao":"Y"}]})")
                              << "codCliente";
    QTest::newRow("product") << "/api/Produtos/v1" << QByteArray(R"({"desProduto":"Chave nova"})") << "codProduto";
    QTest::newRow("price table") << "/api/Tabelacoes/v1" << QByteArray(R"({"desTabelacao":"Chave","flgTipo":"A"})")
                                 << "codTabelacao";
    QTest::newRow("user") << "/api/Usuarios/v1"
                          << QByteArray(R"({"nome":"Chave","username":"chave","email":"chave@spinwell.example",
                                 "desSenha":"segredo-forte","isActive":"Y"})")
                          << "idUsuario";
    QTest::newRow("draft") << "/api/PedidoDrafts/v1" << QByteArray(R"({"codCliente":1})") << "draftId";
}

void TstServerPlatform::deletedKeysAreNotReused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const auto keyOf = [&](const ApiResult &created) {
        const QJsonValue data = created.data();
        return (data.isArray() ? created.first() : data.toObject()).value(key).toInteger();
    };
    const ApiResult first = admin->send(QStringLiteral("POST"), path, body);
    QCOMPARE(first.status, 201);
    const qint64 highest = keyOf(first);
    QVERIFY(highest > 0);
    QCOMPARE(admin->del(path + u'/' + QString::number(highest)).status, 200);
    const ApiResult second = admin->send(QStringLiteral("POST"), path, body);
    QCOMPARE(second.status, 201);
    QVERIFY2(keyOf(second) > highest, qPrintable(QString::number(keyOf(second))));
    QCOMPARE(admin->del(path + u'/' + QString::number(keyOf(second))).status, 200);
}

void TstServerPlatform::olderDatabaseKeepsItsRowsAndStopsReusingKeys()
{
    if (TestDatabase::isPostgres())
        QSKIP("SQLite's rebuild of keys made before they were AUTOINCREMENT; PostgreSQL's identities never reuse");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("older.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        QString error;
        QVERIFY2(Migrations::applyUpTo(db, 2, &error), qPrintable(error));
        PasswordHasher hasher(PasswordHasher::Strength::Minimal);
        QVERIFY(DemoSeeder(db, hasher, {TestServer::kAdminPassword, TestServer::kBalcaoPassword,
                                        TestServer::kOficinaPassword})
                    .seed());
        QSqlQuery schema(db);
        QVERIFY(schema.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'clientes'")) &&
                schema.next());
        QVERIFY(!schema.value(0).toString().contains(QStringLiteral("AUTOINCREMENT")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    ManualClock clock;
    ServerConfig config;
    config.port = 0;
    config.databasePath = file;
    config.passwordStrength = PasswordHasher::Strength::Minimal;
    SpinWellServer server(config, clock);
    QString error;
    QVERIFY2(server.open(&error) && server.bind(&error), qPrintable(error));
    std::thread serving([&server] { server.run(); });
    const auto stop = qScopeGuard([&] {
        server.stop();
        serving.join();
    });

    ApiClient admin(server.port());
    QCOMPARE(admin.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status, 200);
    QCOMPARE(totalOf(admin, QStringLiteral("/api/Clientes/v1")), 24);
    const QJsonObject first = admin.get(QStringLiteral("/api/Clientes/v1/1")).first();
    QVERIFY(!first.value(QStringLiteral("lstEnderecos")).toArray().isEmpty());
    QVERIFY(!first.value(QStringLiteral("lstTabelacoes")).toArray().isEmpty());
    QCOMPARE(totalOf(admin, QStringLiteral("/api/Produtos/v1")), 30);

    QCOMPARE(admin.del(QStringLiteral("/api/Clientes/v1/24")).status, 200);
    const ApiResult created = admin.send(
        QStringLiteral("POST"), QStringLiteral("/api/Clientes/v1"),
        QByteArray(R"({"nome":"Depois","celular":"(11) 90000-0000","flgTipoCliente":"F",
                       "lstTabelacoes":[{"codTabelacao":1,"flgPadrao":"Y"}]})"));
    QCOMPARE(created.status, 201);
    QCOMPARE(created.first().value(QStringLiteral("codCliente")).toInt(), 25);
}

void TstServerPlatform::readsApplyDueApprovalsOnADatabaseFile()
{
    // On a file, as on PostgreSQL, a GET reads in a transaction of its own;
    // the PIX approval that the read applies on its way joins it.
    QTemporaryDir dir;
    TestServer server({}, TestServer::testLimits(), dir.filePath(QStringLiteral("spinwell.db")));
    auto admin = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 rol = OrderFixtures::create(*admin, {{1, 30.0}});
    const ApiResult charge = admin->post(
        QStringLiteral("/api/Pagamentos/v1/cobrar"),
        QJsonObject{{"pedidoRol", rol}, {"valor", 30.0}, {"formaPagamento", "PIX"}, {"parcelas", 1}});
    QCOMPARE(charge.status, 201);
    server.clock().advance(60);
    const ApiResult status = admin->get(QStringLiteral("/api/Pagamentos/v1/status/") +
                                        charge.data()[QStringLiteral("transacaoId")].toString());
    QCOMPARE(status.status, 200);
    QCOMPARE(status.data()[QStringLiteral("status")].toString(), QStringLiteral("APROVADO"));
    QCOMPARE(OrderFixtures::read(*admin, rol)[QStringLiteral("flgSituacaoPagamento")].toString(),
             QStringLiteral("C"));
}

void TstServerPlatform::databaseAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("environmentPassword");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("file") << QStringLiteral("/srv/loja/spinwell.db") << QString() << true << false << QString()
                          << QStringLiteral("/srv/loja/spinwell.db") << QStringList();
    QTest::newRow("password in the address")
        << QStringLiteral("postgresql://loja:p%40ss-1@db.local:6432/spinwell") << QStringLiteral("outra")
        << true << true << QStringLiteral("p@ss-1") << QStringLiteral("postgresql://loja@db.local:6432/spinwell")
        << QStringList();
    QTest::newRow("password from the environment")
        << QStringLiteral("postgres://loja@db.local/spinwell") << QStringLiteral("segredo") << true << true
        << QStringLiteral("segredo") << QStringLiteral("postgresql://loja@db.local:5432/spinwell") << QStringList();
    QTest::newRow("driver options")
        << QStringLiteral("postgresql://loja@db.local/spinwell?sslmode=verify-full&connect_timeout=5") << QString()
        << true << true << QString() << QStringLiteral("postgresql://loja@db.local:5432/spinwell")
        << QStringList{QStringLiteral("sslmode=verify-full"), QStringLiteral("connect_timeout=5")};
    QTest::newRow("no database name") << QStringLiteral("postgresql://loja:segredo@db.local") << QString()
                                      << false << false << QString() << QString() << QStringList();
    QTest::newRow("an option smuggling another")
        << QStringLiteral("postgresql://loja:segredo@db.local/spinwell?sslmode=disable;host=evil") << QString()
        << false << false << QString() << QString() << QStringList();
}

void TstServerPlatform::databaseAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, environmentPassword);
    QFETCH(bool, valid);
    QFETCH(bool, postgres);
    QFETCH(QString, password);
    QFETCH(QString, shown);
    QFETCH(QStringList, options);
    qputenv(DatabaseAddress::kPasswordVariable, environmentPassword.toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv(DatabaseAddress::kPasswordVariable); });
    DatabaseAddress address;
    QString error;
    QCOMPARE(DatabaseAddress::parse(text, &address, &error), valid);
    QVERIFY2(!error.contains(QStringLiteral("segredo")), qPrintable(error));
    if (!valid)
        return;
    QCOMPARE(address.isPostgres(), postgres);
    QCOMPARE(address.password(), password);
    QCOMPARE(address.displayText(), shown);
    QCOMPARE(address.options(), options);
}

QTEST_GUILESS_MAIN(TstServerPlatform)
#include "tst_server_platform.moc"
