// The spinwell-server executable as scripts run it: it announces its port,
// serves the demo company and stops cleanly on SIGTERM.
#include "ApiClient.h"
#include "TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TstServerProcess : public QObject
{
    Q_OBJECT

private slots:
    void demoServerAnnouncesItsPortAndStopsCleanly();
    void usedPortStopsTheStartBeforeTheDatabase();
    void databasePasswordIsNeverPrinted_data();
    void databasePasswordIsNeverPrinted();
    void configFileIsReadAndTheCommandLineWins();
};

void TstServerProcess::demoServerAnnouncesItsPortAndStopsCleanly()
{
    QTemporaryDir dir;
    TestDatabase database;
    QProcess server;
    server.setProgram(QStringLiteral(SPINWELL_SERVER_EXECUTABLE));
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                         TestDatabase::isPostgres() ? database.location() : dir.filePath(QStringLiteral("spinwell.db")),
                         QStringLiteral("--files"),
                         dir.filePath(QStringLiteral("uploads")), QStringLiteral("--demo")});
    server.start();
    QVERIFY(server.waitForStarted());
    QVERIFY(server.waitForReadyRead(30000));
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));

    ApiClient client(match.captured(1).toInt());
    QCOMPARE(client.login(QStringLiteral("DEMO"), QStringLiteral("admin"), QStringLiteral("admin123")).status,
             200);
    QCOMPARE(client.get(QStringLiteral("/api/Clientes/v1"))
                 .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
                 .toInt(),
             24);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);

    // A second start over the same database finds the demo company in place.
    server.start();
    QVERIFY(server.waitForReadyRead(30000));
    server.readLine();
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
}

// A second server started on a used port stops with one line before it
// creates, migrates or seeds anything.
void TstServerProcess::usedPortStopsTheStartBeforeTheDatabase()
{
    QTemporaryDir dir;
    TestDatabase database;
    const QString db =
        TestDatabase::isPostgres() ? database.location() : dir.filePath(QStringLiteral("spinwell.db"));
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    QProcess server;
    server.setProgram(QStringLiteral(SPINWELL_SERVER_EXECUTABLE));
    server.setArguments({QStringLiteral("--port"), QString::number(holder.serverPort()),
                         QStringLiteral("--db"), db, QStringLiteral("--files"),
                         dir.filePath(QStringLiteral("uploads")), QStringLiteral("--demo")});
    server.start();
    QVERIFY(server.waitForFinished(30000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QVERIFY(server.exitCode() != 0);
    QCOMPARE(server.readAllStandardOutput(), QByteArray());
    const QList<QByteArray> lines = server.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("already in use"), lines.first().constData());
    QVERIFY(!QFileInfo::exists(db));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("uploads"))));

    // Started on a free port without --demo, the database has no demo company.
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db,
                         QStringLiteral("--files"), dir.filePath(QStringLiteral("uploads"))});
    server.start();
    QVERIFY(server.waitForReadyRead(30000));
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    ApiClient client(line.section(u':', -1).toInt());
    QCOMPARE(client.login(QStringLiteral("DEMO"), QStringLiteral("admin"), QStringLiteral("admin123")).status,
             401);
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

void TstServerProcess::databasePasswordIsNeverPrinted_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("environmentPassword");
    // Nothing listens on port 1: the start fails and says why.
    QTest::newRow("in the address") << QStringLiteral("postgresql://loja:senha-secreta-1@127.0.0.1:1/spinwell")
                                    << QString();
    QTest::newRow("from the environment") << QStringLiteral("postgresql://loja@127.0.0.1:1/spinwell")
                                          << QStringLiteral("senha-secreta-1");
}

void TstServerProcess::databasePasswordIsNeverPrinted()
{
    QFETCH(QString, address);
    QFETCH(QString, environmentPassword);
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SPINWELL_DB_PASSWORD"), environmentPassword);
    server.setProcessEnvironment(environment);
    server.setProgram(QStringLiteral(SPINWELL_SERVER_EXECUTABLE));
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), address,
                         QStringLiteral("--files"), QString()});
    server.start();
    QVERIFY(server.waitForFinished(30000));
    QVERIFY(server.exitCode() != 0);
    const QByteArray said = server.readAllStandardOutput() + server.readAllStandardError();
    QVERIFY2(said.contains("cannot start") && said.contains("postgresql://loja@127.0.0.1:1/spinwell"),
             said.constData());
    QVERIFY2(!said.contains("senha-secreta"), said.constData());
}

// As the system service starts it: its options from a file, where a faulty
// line stops the start with the line's number.
void TstServerProcess::configFileIsReadAndTheCommandLineWins()
{
    QTemporaryDir dir;
    TestDatabase database;
    const QString config = dir.filePath(QStringLiteral("server.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("# the installed server's file\nport = 1\ndb = %1\nfiles = %2\ndemo = yes\n"
                              "demo-admin-password = do-arquivo-1\n")
                   .arg(TestDatabase::isPostgres() ? database.location() : dir.filePath(QStringLiteral("spinwell.db")),
                        dir.filePath(QStringLiteral("uploads")))
                   .toUtf8());
    file.close();

    QProcess server;
    server.setProgram(QStringLiteral(SPINWELL_SERVER_EXECUTABLE));
    server.setArguments({QStringLiteral("--config"), config, QStringLiteral("--port"), QStringLiteral("0")});
    server.start();
    QVERIFY(server.waitForReadyRead(30000));
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    QVERIFY2(line.startsWith(QLatin1String("listening on")), qPrintable(line));
    ApiClient client(line.section(u':', -1).toInt());
    QCOMPARE(client.login(QStringLiteral("DEMO"), QStringLiteral("admin"), QStringLiteral("do-arquivo-1")).status,
             200);
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);

    QVERIFY(file.open(QIODevice::Append));
    file.write("porta = 5013\n");
    file.close();
    server.start();
    QVERIFY(server.waitForFinished(30000));
    QCOMPARE(server.exitCode(), 2);
    const QByteArray said = server.readAllStandardError();
    QVERIFY2(said.contains("line 7: unknown option \"porta\""), said.constData());
}

QTEST_GUILESS_MAIN(TstServerProcess)
#include "tst_server_process.moc"
