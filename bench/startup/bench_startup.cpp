// Starts the program and its reference windows and compares, each against its
// goal:
// - the instructions run from process start to the first painted frame
//   (callgrind, one run each: the count does not move with the machine's load),
//   at most 2x the empty window;
// - the median wall time to the first frame, at most 1.3x the text window;
// - the resident memory after signing in (against the reference server given
//   with --server), at most 1.5x the empty window's at its first frame.
//
//   bench_startup SPINWELL EMPTY TEXT [RUNS] [--server SPINWELL_SERVER]
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

namespace {

const QString kCompany = QStringLiteral("DEMO");
const QString kPassword = QStringLiteral("bench-startup");

// Uses the same CLOCK_MONOTONIC as the probe, so the child's first-frame-ns minus this reading is
// launch-to-frame time. Example: started at 1.000 s, frame at 1.250 s gives 250 ms.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The probe's "name value" lines.
using Report = std::map<QByteArray, qint64>;

// Runs the program to completion with a 120 s limit; a timeout or a nonzero exit prints its stderr
// and yields nullopt. Stdout lines of exactly two space-separated words become entries, e.g.
// "rss-kb 41234" sets report["rss-kb"] = 41234; other lines are dropped. startedNs is read just
// before start, so process spawn counts toward the time.
std::optional<Report> runOnce(const QString &program, const QStringList &arguments,
                              const QProcessEnvironment &environment, qint64 *startedNs = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (startedNs)
        *startedNs = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    Report report;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            report[parts[0]] = parts[1].toLongLong();
    }
    // The key is always present. It stays 0 when stderr has no callgrind total, which is the case
    // for plain runs.
    report["callgrind-ir"] = 0;
    const QByteArray errors = process.readAllStandardError();
    const QRegularExpression collected(QStringLiteral("Collected : (\\d+)"));
    const QRegularExpressionMatch match = collected.match(QString::fromUtf8(errors));
    if (match.hasMatch())
        report["callgrind-ir"] = match.captured(1).toLongLong();
    return report;
}

// Takes a copy, sorts it, and picks the upper middle for even sizes: {3,1,4,2} sorts to {1,2,3,4},
// and index 2 gives 3. Callers pass at least one value, since runs is at least 1 and the sign-in
// loop adds three.
template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A reference server with the demo company, on a free port of its own.
class Server
{
public:
    // Port 0 lets the server pick a free port. Output is accumulated across reads because the
    // "listening on" line may arrive in pieces. Each wait allows 30 s, and the loop ends on a
    // timeout or when the server exits.
    bool start(const QString &program, const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                  folder + QStringLiteral("/server.db"), QStringLiteral("--files"), folder,
                                  QStringLiteral("--demo"), QStringLiteral("--demo-admin-password"), kPassword});
        const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
        QString output;
        while (m_process.waitForReadyRead(30000)) {
            output += QString::fromUtf8(m_process.readAll());
            if (const QRegularExpressionMatch match = listening.match(output); match.hasMatch()) {
                m_url = match.captured(1);
                return true;
            }
        }
        std::fprintf(stderr, "the server did not start:\n%s\n", qPrintable(output));
        return false;
    }
    QString url() const { return m_url; }
    // Also runs on every early return from main, so a started server is always stopped.
    ~Server()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    QString m_url;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList programs = application.arguments().mid(1);
    QString serverProgram;
    // --server may appear anywhere; both it and its value are removed so the positional count
    // below works. Example: "a b c 5 --server s" leaves "a b c 5".
    if (const qsizetype at = programs.indexOf(QStringLiteral("--server")); at >= 0 && at + 1 < programs.size()) {
        serverProgram = programs.at(at + 1);
        programs.remove(at, 2);
    }
    int runs = 15;
    // A fourth positional is taken as the run count only when it is a positive integer; otherwise
    // four remain and the usage check fails.
    if (programs.size() == 4 && programs.constLast().toInt() > 0)
        runs = programs.takeLast().toInt();
    if (programs.size() != 3) {
        std::fprintf(stderr, "usage: bench_startup SPINWELL EMPTY TEXT [RUNS] [--server SPINWELL_SERVER]\n");
        return 2;
    }
    // Indexes follow the positional order SPINWELL EMPTY TEXT.
    enum { kSpinWell, kEmpty, kText };

    // One temporary folder serves as XDG data and runtime home for every child, so runs do not use
    // the user's own state. It is also the server's folder.
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Runs are interleaved so that a busy moment of the machine hits all alike.
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<long>> resident(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype which = 0; which < programs.size(); ++which) {
            qint64 started = 0;
            const std::optional<Report> report = runOnce(programs[which], {}, environment, &started);
            if (!report)
                return 1;
            // Nanoseconds divided by 1e6 gives milliseconds.
            times[which].push_back(static_cast<double>(report->at("first-frame-ns") - started) / 1e6);
            resident[which].push_back(static_cast<long>(report->at("rss-kb")));
        }
    }

    std::vector<qint64> instructions(programs.size(), 0);
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    // An empty valgrind path skips the loop, leaving every count at 0.
    for (qsizetype which = 0; valgrind.size() && which < programs.size(); ++which) {
        const std::optional<Report> report =
            runOnce(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                               programs[which]},
                    environment);
        if (!report)
            return 1;
        instructions[which] = report->at("callgrind-ir");
    }

    std::optional<long> signedIn;
    // Declared outside the if so the server stays up until main returns.
    Server server;
    if (!serverProgram.isEmpty()) {
        if (!server.start(serverProgram, data.path()))
            return 1;
        QProcessEnvironment signingIn = environment;
        signingIn.insert(QStringLiteral("SPINWELL_PROBE_URL"), server.url());
        // Company, user and password joined with '/' in the form the probe splits.
        signingIn.insert(QStringLiteral("SPINWELL_PROBE_SIGN_IN"), kCompany + QStringLiteral("/admin/") + kPassword);
        std::vector<long> after;
        for (int run = 0; run < 3; ++run) {
            // A session kept from the run before would skip the sign-in.
            const QTemporaryDir userData;
            signingIn.insert(QStringLiteral("XDG_DATA_HOME"), userData.path());
            const std::optional<Report> report = runOnce(programs[kSpinWell], {}, signingIn);
            // A missing signed-in line means the probe ended after the first frame, because it
            // found no sign-in screen.
            if (!report || !report->count("signed-in-rss-kb")) {
                std::fprintf(stderr, "no sign-in at %s\n", qPrintable(server.url()));
                return 1;
            }
            after.push_back(static_cast<long>(report->at("signed-in-rss-kb")));
        }
        signedIn = median(after);
    }

    std::printf("%-22s %14s %13s %12s   (%d runs, medians)\n", "", "instructions", "first frame", "resident", runs);
    for (qsizetype which = 0; which < programs.size(); ++which)
        std::printf("%-22s %12.1f M %10.1f ms %9ld kB\n", qPrintable(QFileInfo(programs[which]).fileName()),
                    static_cast<double>(instructions[which]) / 1e6, median(times[which]), median(resident[which]));
    if (signedIn)
        std::printf("%-22s %12s %13s %9ld kB\n", "signed in", "", "", *signedIn);

    // A zero reference gives 0.0 instead of dividing by zero, which is what the instruction line
    // shows when valgrind is missing.
    const auto ratio = [](double subject, double reference) { return reference > 0 ? subject / reference : 0.0; };
    const double instructionRatio =
        ratio(static_cast<double>(instructions[kSpinWell]), static_cast<double>(instructions[kEmpty]));
    const double timeRatio = ratio(median(times[kSpinWell]), median(times[kText]));
    std::printf("\ninstructions to the first frame: %.2fx the empty window (goal at most 2.00x)%s\n",
                instructionRatio, valgrind.isEmpty() ? " - valgrind missing, not counted" : "");
    std::printf("wall time to the first frame:    %.2fx the text window  (goal at most 1.30x)\n", timeRatio);
    if (signedIn)
        std::printf("resident memory after sign-in:   %.2fx the empty window (goal at most 1.50x)\n",
                    ratio(static_cast<double>(*signedIn), static_cast<double>(median(resident[kEmpty]))));
    return 0;
}
