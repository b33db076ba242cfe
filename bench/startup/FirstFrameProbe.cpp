/*
 * Installed as an event filter on the application object, the probe sees paint events of every
 * widget and moves through its stages in one direction only. The first paint of a top-level window
 * schedules firstFrameDone for the next event-loop pass, which prints the clock and memory lines.
 * If there is no sign-in value, or signIn cannot go through the sign-in screen, the process exits
 * right there. Otherwise it fills the three named line edits and clicks the button named submit.
 * It then waits for a paint of the widget named frameRoot, and kSettleMs later prints the
 * signed-in resident size and exits. m_stage is the state the filter and the slots share.
 */
#include "FirstFrameProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// What the signed-in frame loads after its first paint (the start screen's
// figures) is given this long before the memory is read.
constexpr int kSettleMs = 2000;

// Reads the second field of /proc/self/statm, the resident page count, and converts it to kB; a
// missing file or a short read gives 0. Example: 5000 pages with a 4096-byte page is 5000 * 4 =
// 20000 kB.
long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// std::_Exit runs no destructors and no atexit handlers, so stdout is flushed by hand first;
// otherwise buffered report lines written to a pipe would be lost.
[[noreturn]] void endNow()
{
    std::fflush(stdout);
    std::_Exit(0);
}

QLineEdit *field(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = window->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return found;
    return nullptr;
}

} // namespace

void FirstFrameProbe::install()
{
    // The application object becomes the QObject parent and owner, so this needs an existing
    // QCoreApplication and is never deleted explicitly.
    new FirstFrameProbe(QCoreApplication::instance());
}

FirstFrameProbe::FirstFrameProbe(QObject *application)
    : QObject(application)
    , m_signIn(qgetenv("SPINWELL_PROBE_SIGN_IN"))
{
    application->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    // Each stage accepts one kind of paint and then advances, so every report line is printed at
    // most once; paints arriving in the Reported and SignedIn stages are ignored.
    if (m_stage == Stage::FirstFrame && widget->isWindow()) {
        m_stage = Stage::Reported;
        // Reported after the paint has been handled, when the frame is done.
        QTimer::singleShot(0, this, &FirstFrameProbe::firstFrameDone);
    } else if (m_stage == Stage::SigningIn && widget->objectName() == u"frameRoot") {
        m_stage = Stage::SignedIn;
        QTimer::singleShot(kSettleMs, this, &FirstFrameProbe::signedInFrameDone);
    }
    return false;
}

void FirstFrameProbe::firstFrameDone()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("first-frame-ns %lld\npeak-rss-kb %ld\nrss-kb %ld\n",
                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, usage.ru_maxrss, residentKb());
    // Without a sign-in value, or when signIn fails, the stage never reaches SigningIn and the
    // process ends after the first report.
    if (m_signIn.isEmpty() || !signIn())
        endNow();
    m_stage = Stage::SigningIn;
}

bool FirstFrameProbe::signIn()
{
    const QList<QByteArray> parts = m_signIn.split('/');
    QLineEdit *company = field("codigoEmpresa");
    QLineEdit *user = field("username");
    QLineEdit *password = field("password");
    if (parts.size() != 3 || !company || !user || !password) {
        std::fprintf(stderr, "no sign-in screen to sign in through\n");
        return false;
    }
    company->setText(QString::fromUtf8(parts[0]));
    user->setText(QString::fromUtf8(parts[1]));
    password->setText(QString::fromUtf8(parts[2]));
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *submit = window->findChild<QAbstractButton *>(QStringLiteral("submit"))) {
            submit->click();
            return true;
        }
    return false;
}

void FirstFrameProbe::signedInFrameDone()
{
    std::printf("signed-in-rss-kb %ld\n", residentKb());
    endNow();
}
