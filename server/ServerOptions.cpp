/*
 * Builds the server's settings from its command line, with an optional options file read first. A
 * first parse only looks for --config, the file's lines become arguments placed just after the
 * program name, and a second, full parse checks file and command line together. Numeric options
 * then go through positive(), which ends the process with exit code 2 on a value that is not a
 * whole number or is below its minimum; an out-of-range port and a bad proxy address end it the
 * same way. Defaults for the database and the upload directory lie under the platform's writable
 * application data location.
 */
#include "ServerOptions.h"

#include "OptionsFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace {
// Worker counts used when --threads is not given, picked by the kind of --db.
constexpr int kSqliteThreads = 2;
constexpr int kPostgresThreads = 4;

// Reads the option as a 64-bit integer and returns it only when it is at least min. "abc" and
// "1.5" fail the conversion, and "-1" with min 0 fails the bound; each prints a message and exits
// with 2 instead of returning.
qint64 positive(const QCommandLineParser &parser, const QString &name, qint64 min)
{
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < min) {
        qCritical("--%s must be a whole number of at least %lld", qPrintable(name),
                  static_cast<long long>(min));
        ::exit(2);
    }
    return value;
}
} // namespace

ServerOptions ServerOptions::parse(const QStringList &arguments)
{
    // The --db and --files defaults below are both built on this directory.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("SpinWell reference server"));
    parser.addHelpOption();
    // This list, without --config, is what OptionsFile checks names against, so a file can set any
    // of these options but not config or help.
    const QList<QCommandLineOption> options{
        {QStringLiteral("host"), QStringLiteral("Address to listen on."), QStringLiteral("host"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
         QStringLiteral("port"), QStringLiteral("5013")},
        {QStringLiteral("db"),
         QStringLiteral("SQLite database file, :memory:, or postgresql://user@host:port/dbname"
                        " (password in SPINWELL_DB_PASSWORD)."),
         QStringLiteral("file-or-address"),
         QDir(dataDir).filePath(QStringLiteral("spinwell.db"))},
        {QStringLiteral("files"), QStringLiteral("Directory for uploaded pictures."), QStringLiteral("dir"),
         QDir(dataDir).filePath(QStringLiteral("uploads"))},
        {QStringLiteral("public-url"),
         QStringLiteral("Base address for uploaded pictures (default: the address clients use)."),
         QStringLiteral("url")},
        {QStringLiteral("access-ttl"), QStringLiteral("Lifetime of an access session, in seconds."),
         QStringLiteral("seconds"), QStringLiteral("900")},
        {QStringLiteral("refresh-ttl"), QStringLiteral("Lifetime of a refresh session, in seconds."),
         QStringLiteral("seconds"), QStringLiteral("604800")},
        {QStringLiteral("secure-cookies"),
         QStringLiteral("Mark session cookies Secure (when served over HTTPS).")},
        {QStringLiteral("threads"),
         QStringLiteral("Number of request threads (default 2 on SQLite, 4 on PostgreSQL)."),
         QStringLiteral("count")},
        {QStringLiteral("request-timeout"),
         QStringLiteral("Seconds a client has to send a whole request, from its first byte."),
         QStringLiteral("seconds"), QStringLiteral("30")},
        {QStringLiteral("idle-timeout"),
         QStringLiteral("Seconds a kept-alive connection may wait for its next request."),
         QStringLiteral("seconds"), QStringLiteral("30")},
        {QStringLiteral("max-connections"),
         QStringLiteral("Open connections at most; a new one takes the place of the oldest unfinished"
                        " request."),
         QStringLiteral("count"), QStringLiteral("1000")},
        {QStringLiteral("max-connections-per-address"),
         QStringLiteral("Open connections from one client address at most; more are closed."),
         QStringLiteral("count"), QStringLiteral("100")},
        {QStringLiteral("loaded-request-timeout"),
         QStringLiteral("Seconds a client has for a whole request once three quarters of"
                        " --max-connections are open."),
         QStringLiteral("seconds"), QStringLiteral("5")},
        {QStringLiteral("trusted-proxy"),
         QStringLiteral("A load balancer whose X-Forwarded-For header names the client (repeatable)."),
         QStringLiteral("address")},
        {QStringLiteral("pix-approval-delay"),
         QStringLiteral("Seconds until the simulated PIX provider approves a charge; 0 never approves."),
         QStringLiteral("seconds"), QStringLiteral("10")},
        {QStringLiteral("demo"), QStringLiteral("Seed the demo company DEMO when it is missing.")},
        {QStringLiteral("demo-admin-password"), QStringLiteral("Password of the demo user admin."),
         QStringLiteral("password"), QStringLiteral("admin123")},
        {QStringLiteral("demo-balcao-password"), QStringLiteral("Password of the demo user balcao."),
         QStringLiteral("password"), QStringLiteral("balcao123")},
        {QStringLiteral("demo-oficina-password"), QStringLiteral("Password of the demo user oficina."),
         QStringLiteral("password"), QStringLiteral("oficina123")},
        {QStringLiteral("init-company"),
         QStringLiteral("Create this company code with an administrator, then serve."),
         QStringLiteral("code")},
        {QStringLiteral("init-admin"),
         QStringLiteral("User name of the administrator made by --init-company; the password is"
                        " read from the first line of standard input."),
         QStringLiteral("username"), QStringLiteral("admin")},
    };
    parser.addOptions(options);
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Read options from this file first: one \"name = value\" a line, with the long names"
                       " above (switches take yes or no, trusted-proxy one line per address), # starts a"
                       " comment. The command line wins over the file."),
        QStringLiteral("file"));
    parser.addOption(config);

    // A first reading only to find the file; the second checks everything.
    QStringList all = arguments;
    // parse() reports unknown options by returning false instead of exiting; in that case the file
    // is not read, and process() below reports the fault and exits.
    if (parser.parse(arguments) && parser.isSet(config)) {
        QStringList fromFile;
        QString error;
        if (!OptionsFile::read(parser.value(config), options, &fromFile, &error)) {
            qCritical("cannot read %s: %s", qPrintable(parser.value(config)), qPrintable(error));
            ::exit(2);
        }
        // The program name stays first and the command line follows the file. A repeated value
        // option yields its last value, so {"srv", "--port=80"} with a file holding "port = 5013"
        // becomes {"srv", "--port=5013", "--port=80"} and the port is 80; trusted-proxy instead
        // collects the values of both.
        all = arguments.mid(0, 1) + fromFile + arguments.mid(1);
    }
    // Unlike parse(), process() handles --help and exits on any fault.
    parser.process(all);

    ServerOptions result;
    result.config.host = parser.value(QStringLiteral("host"));
    // Zero passes the minimum here, leaving the choice of port to the listener; the upper bound is
    // checked separately below.
    result.config.port = static_cast<int>(positive(parser, QStringLiteral("port"), 0));
    if (result.config.port > 65535) {
        qCritical("--port must be at most 65535");
        ::exit(2);
    }
    result.config.databasePath = parser.value(QStringLiteral("db"));
    result.config.filesDirectory = parser.value(QStringLiteral("files"));
    result.config.publicUrl = parser.value(QStringLiteral("public-url"));
    // Both lifetimes must be at least one second.
    result.config.lifetimes.accessSeconds = positive(parser, QStringLiteral("access-ttl"), 1);
    result.config.lifetimes.refreshSeconds = positive(parser, QStringLiteral("refresh-ttl"), 1);
    result.config.secureCookies = parser.isSet(QStringLiteral("secure-cookies"));
    // On SQLite a request works on the server's cores: more threads than
    // those only contend. On PostgreSQL a request mostly waits for the
    // database, and a thread waiting holds no core: a few more requests in
    // flight keep both busy. Each thread has a database connection of its
    // own, that is a PostgreSQL backend process; past a few per core those
    // contend for the database's cores (and for the locks creates take, such
    // as the ROL counter's) and cost more CPU per request, not less.
    const bool postgres = result.config.databasePath.startsWith(QLatin1String("postgresql://")) ||
                          result.config.databasePath.startsWith(QLatin1String("postgres://"));
    result.config.limits.workers = parser.isSet(QStringLiteral("threads"))
                                        ? static_cast<int>(positive(parser, QStringLiteral("threads"), 1))
                                        : (postgres ? kPostgresThreads : kSqliteThreads);
    // Each time-out takes a minimum of one second, and both connection counts a minimum of one.
    result.config.limits.requestTimeout =
        std::chrono::seconds(positive(parser, QStringLiteral("request-timeout"), 1));
    result.config.limits.idleTimeout = std::chrono::seconds(positive(parser, QStringLiteral("idle-timeout"), 1));
    result.config.limits.maxConnections =
        static_cast<int>(positive(parser, QStringLiteral("max-connections"), 1));
    result.config.limits.maxConnectionsPerAddress =
        static_cast<int>(positive(parser, QStringLiteral("max-connections-per-address"), 1));
    result.config.limits.loadedRequestTimeout =
        std::chrono::seconds(positive(parser, QStringLiteral("loaded-request-timeout"), 1));
    // Every --trusted-proxy given, from the file and the command line, in that order.
    std::vector<std::string> proxies;
    for (const QString &address : parser.values(QStringLiteral("trusted-proxy")))
        proxies.push_back(address.toStdString());
    // When set() refuses, it names the rejected entry in invalid, which is printed before exiting.
    if (std::string invalid; !result.config.trustedProxies.set(proxies, &invalid)) {
        qCritical("--trusted-proxy takes an IP address, not %s", invalid.c_str());
        ::exit(2);
    }
    // The minimum is 0, since 0 is the setting for a provider that never approves.
    result.config.pixApprovalSeconds = positive(parser, QStringLiteral("pix-approval-delay"), 0);
    result.demo = parser.isSet(QStringLiteral("demo"));
    // Taken in the order admin, balcao, oficina, each falling back to its option's default.
    result.demoPasswords = {parser.value(QStringLiteral("demo-admin-password")),
                             parser.value(QStringLiteral("demo-balcao-password")),
                             parser.value(QStringLiteral("demo-oficina-password"))};
    // The company code is normalised, so " demo " becomes "DEMO"; it stays empty when
    // --init-company is not given, as that option has no default.
    result.initCompany = parser.value(QStringLiteral("init-company")).trimmed().toUpper();
    // Trimmed but not case-changed, and admin when not given.
    result.initAdmin = parser.value(QStringLiteral("init-admin")).trimmed();
    return result;
}
