// Starts the program and reference windows several times each and compares the
// median time from process start to first painted frame, and the median peak
// resident memory. Goal: at most 1.3 times the empty window on both.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Sample
{
    double milliseconds = 0;
    long peakKb = 0;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool runOnce(const QString &program, const QProcessEnvironment &environment, Sample &sample)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    const qint64 started = monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    qint64 frameNs = 0;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "first-frame-ns")
            frameNs = parts.value(1).toLongLong();
        else if (parts.value(0) == "peak-rss-kb")
            sample.peakKb = parts.value(1).toLong();
    }
    sample.milliseconds = static_cast<double>(frameNs - started) / 1e6;
    return frameNs > 0;
}

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList programs = application.arguments().mid(1);
    int runs = 15;
    if (programs.size() > 2 && programs.constLast().toInt() > 0)
        runs = programs.takeLast().toInt();
    if (programs.size() < 2) {
        std::fprintf(stderr, "usage: bench_startup SUBJECT REFERENCE [REFERENCE...] [RUNS]\n");
        return 2;
    }

    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Runs are interleaved so that a busy moment of the machine hits all alike.
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<long>> memory(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype which = 0; which < programs.size(); ++which) {
            Sample sample;
            if (!runOnce(programs[which], environment, sample)) {
                std::fprintf(stderr, "run of %s failed\n", qPrintable(programs[which]));
                return 1;
            }
            times[which].push_back(sample.milliseconds);
            memory[which].push_back(sample.peakKb);
        }
    }

    const double subjectTime = median(times[0]);
    const long subjectPeak = median(memory[0]);
    std::printf("%-24s %12s %14s   (%d runs, medians)\n", "", "first frame", "peak memory", runs);
    for (qsizetype which = 0; which < programs.size(); ++which) {
        const double time = median(times[which]);
        const long peak = median(memory[which]);
        std::printf("%-24s %9.1f ms %11ld kB", qPrintable(QFileInfo(programs[which]).fileName()), time, peak);
        if (which > 0)
            std::printf("   SpinWell is %.2fx and %.2fx of it", subjectTime / time,
                        static_cast<double>(subjectPeak) / static_cast<double>(peak));
        std::printf("\n");
    }
    std::printf("goal: at most 1.30x of the empty window on both\n");
    return 0;
}
