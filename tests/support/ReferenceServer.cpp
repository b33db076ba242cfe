/*
 * Runs the reference server as a child process for the tests. The constructor builds the
 * command-line arguments once. start launches the server with them and reads its merged output
 * until a "listening on" line gives the base URL. kill, pause and resume act on that process
 * directly, pause and resume by signal. restart runs the same arguments again on the port taken
 * from the stored base URL, so a file database comes back with its data.
 */
#include "ReferenceServer.h"

#include <csignal>
#include <sys/types.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>

ReferenceServer::ReferenceServer(const QStringList &extraArguments, Database database)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    if (database == Database::File)
        m_databaseFile = m_files.filePath(QStringLiteral("spinwell.db"));
    // The in-memory database lives inside the server process, so only the File mode keeps its data
    // across kill and restart.
    const QString db = database == Database::File ? m_databaseFile : QStringLiteral(":memory:");
    m_arguments = QStringList{QStringLiteral("--db"), db, QStringLiteral("--files"), m_files.path(),
                              QStringLiteral("--demo"), QStringLiteral("--demo-admin-password"), adminPassword,
                              QStringLiteral("--demo-balcao-password"), balcaoPassword,
                              QStringLiteral("--demo-oficina-password"), oficinaPassword}
                  + extraArguments;
    // Port 0 lets the server take a free port, which start then reads back from the listening
    // line.
    start(QStringLiteral("0"));
}

bool ReferenceServer::start(const QString &port)
{
    m_output.clear();
    m_process.start(QStringLiteral(SPINWELL_SERVER_EXECUTABLE),
                    QStringList{QStringLiteral("--port"), port} + m_arguments);
    // MultilineOption lets ^ match at the start of any line of the accumulated output. A line
    // split over several reads still matches once the rest arrives.
    const QRegularExpression listening(QStringLiteral("^listening on (http://\\S+)"), QRegularExpression::MultilineOption);
    QDeadlineTimer deadline(30000);
    // Stops after 30 seconds, or as soon as the process exits. Either way it returns false without
    // touching m_baseUrl.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        m_output += QString::fromUtf8(m_process.readAll());
        if (const QRegularExpressionMatch match = listening.match(m_output); match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return true;
        }
    }
    return false;
}

void ReferenceServer::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ReferenceServer::pause()
{
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void ReferenceServer::resume()
{
    // Never pid 0: that would signal this whole process group.
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

bool ReferenceServer::restart()
{
    // Reuses the port of the earlier start, so clients already holding the old base URL reach the
    // restarted server.
    return start(QString::number(QUrl(m_baseUrl).port()));
}

ReferenceServer::~ReferenceServer()
{
    resume(); // a stopped process takes no SIGTERM until it runs again
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}
