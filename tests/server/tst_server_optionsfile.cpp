// The configuration file of the installed server: what each line becomes on
// the command line, and which lines are refused with their number.
#include "OptionsFile.h"

#include <QTest>

class TstServerOptionsFile : public QObject
{
    Q_OBJECT

private slots:
    void linesBecomeArguments_data();
    void linesBecomeArguments();
    void faultsNameTheirLine_data();
    void faultsNameTheirLine();
};

namespace {
// Options shaped like the server's: port has the short alias p and takes a value, db and
// trusted-proxy take values, and demo has no value name, so it is a switch.
QList<QCommandLineOption> serverLikeOptions()
{
    return {
        {{QStringLiteral("p"), QStringLiteral("port")}, QString(), QStringLiteral("port")},
        {QStringLiteral("db"), QString(), QStringLiteral("file-or-address")},
        {QStringLiteral("trusted-proxy"), QString(), QStringLiteral("address")},
        {QStringLiteral("demo"), QString()},
    };
}
} // namespace

void TstServerOptionsFile::linesBecomeArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    // Empty text is still a success and gives no arguments.
    QTest::newRow("empty") << QString() << QStringList();
    // Names and values are trimmed. A # line is skipped even when indented. CRLF endings read like
    // LF ones.
    QTest::newRow("comments, blank lines and spaces")
        << QStringLiteral("# SpinWell\n\n   port   =  5013  \n\t# db = x\r\ndb=/var/lib/spinwell/spinwell.db\r\n")
        << QStringList{QStringLiteral("--port=5013"), QStringLiteral("--db=/var/lib/spinwell/spinwell.db")};
    // Only the first equals sign splits a line. A later '=' or '#' stays in the value, so '#' is
    // no comment there.
    QTest::newRow("value keeps its inner spaces, equals signs and hashes")
        << QStringLiteral("db = postgresql://spinwell@db:5432/a b=c#d")
        << QStringList{QStringLiteral("--db=postgresql://spinwell@db:5432/a b=c#d")};
    // The value is joined to its name as --port=-1, so "-1" cannot be taken for an option of its
    // own.
    QTest::newRow("value starting with a dash")
        << QStringLiteral("port = -1") << QStringList{QStringLiteral("--port=-1")};
    QTest::newRow("repeated option, in order")
        << QStringLiteral("trusted-proxy = 10.0.0.2\ntrusted-proxy = ::1")
        << QStringList{QStringLiteral("--trusted-proxy=10.0.0.2"), QStringLiteral("--trusted-proxy=::1")};
    // Switch words are matched without case: Yes and true give the bare --demo, while no, off and
    // FALSE give nothing.
    QTest::newRow("switch on") << QStringLiteral("demo = Yes") << QStringList{QStringLiteral("--demo")};
    QTest::newRow("switch on, true") << QStringLiteral("demo = true") << QStringList{QStringLiteral("--demo")};
    QTest::newRow("switch off") << QStringLiteral("demo = no\ndemo=off\ndemo = FALSE") << QStringList();
}

void TstServerOptionsFile::linesBecomeArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    // Pre-filled so the comparison below requires toArguments to replace the list, not append to
    // it.
    QStringList result{QStringLiteral("left from before")};
    QString error;
    // On failure, the returned error text is shown as the test's message.
    QVERIFY2(OptionsFile::toArguments(text, serverLikeOptions(), &result, &error), qPrintable(error));
    QCOMPARE(result, arguments);
}

void TstServerOptionsFile::faultsNameTheirLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown name") << QStringLiteral("# x\nport = 1\nprot = 2")
                                  << QStringLiteral("line 3: unknown option \"prot\"");
    // Only long names are accepted in the file; the alias p that the option declares is refused.
    QTest::newRow("short name") << QStringLiteral("p = 1") << QStringLiteral("line 1: unknown option \"p\"");
    QTest::newRow("no equals sign") << QStringLiteral("\n--port 1")
                                    << QStringLiteral("line 2: expected name = value, found \"--port 1\"");
    QTest::newRow("no name") << QStringLiteral("= 1") << QStringLiteral("line 1: expected name = value, found \"= 1\"");
    // A value of spaces only is trimmed to nothing and counts as missing.
    QTest::newRow("no value") << QStringLiteral("db =   ") << QStringLiteral("line 1: db needs a value");
    // "1" is not one of the yes or no words, so it is refused, not read as on.
    QTest::newRow("switch with another word")
        << QStringLiteral("demo = 1") << QStringLiteral("line 1: demo takes yes or no, not \"1\"");
}

void TstServerOptionsFile::faultsNameTheirLine()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QStringList result;
    QString fault;
    // A refused text makes toArguments return false with the message in the last argument.
    QVERIFY(!OptionsFile::toArguments(text, serverLikeOptions(), &result, &fault));
    QCOMPARE(fault, error);
}

QTEST_GUILESS_MAIN(TstServerOptionsFile)
#include "tst_server_optionsfile.moc"
