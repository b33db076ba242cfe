/*
 * Runs the built executable as a child process with a controlled environment and checks three
 * start-up paths. An unusable data location ends the program with code 101 and one error line. A
 * usable one gets a storage folder named after the application identifier. The version switch
 * prints one line even with no display.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real executable.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contextThatCannotBeBuiltExitsWith101();
    void storageIsKeptPerApplicationIdentifier();
    void versionNamesTheBuildWithoutADisplay();
};

void TestStartup::contextThatCannotBeBuiltExitsWith101()
{
    QTemporaryDir dir;
    const QString notADirectory = dir.filePath(QStringLiteral("data"));
    // Creates a plain file where the data folder would go, so the program cannot build its storage
    // under it.
    QFile(notADirectory).open(QIODevice::WriteOnly);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), notADirectory);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // The offscreen platform lets the program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SPINWELL_EXECUTABLE), {});
    QVERIFY(process.waitForFinished(20000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 101);
    // After the trailing newline is trimmed, exactly one line must remain on standard error.
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.constFirst().startsWith("spinwell: cannot start"));
}

void TestStartup::storageIsKeptPerApplicationIdentifier()
{
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SPINWELL_EXECUTABLE), {});
    QVERIFY(process.waitForStarted());
    // The program keeps running, so the test waits up to 20 seconds for the folder to appear and
    // then ends the program itself.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("com.spinwell.app/storage"))), 20000);
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
}

// The version and environment are those CMake was given; no display is needed.
void TestStartup::versionNamesTheBuildWithoutADisplay()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All display variables are removed, so the version switch must work with no display
    // available.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SPINWELL_EXECUTABLE), {QStringLiteral("--version")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray said = process.readAllStandardOutput();
    // Adjacent literals join at compile time; anything after the environment name and its
    // following space is not checked.
    const QByteArray expected = "SpinWell " SPINWELL_PROJECT_VERSION " " SPINWELL_ENV_NAME " ";
    QVERIFY2(said.startsWith(expected) && said.endsWith('\n') && said.count('\n') == 1, said.constData());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
