#include "ReferenceServer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

ReferenceServer::ReferenceServer(const QStringList &extraArguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(SPINWELL_SERVER_EXECUTABLE),
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                                QStringLiteral(":memory:"), QStringLiteral("--files"), m_files.path(),
                                QStringLiteral("--demo"), QStringLiteral("--demo-admin-password"), adminPassword,
                                QStringLiteral("--demo-balcao-password"), balcaoPassword,
                                QStringLiteral("--demo-oficina-password"), oficinaPassword}
                        + extraArguments);
    const QRegularExpression listening(QStringLiteral("^listening on (http://\\S+)"), QRegularExpression::MultilineOption);
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        m_output += QString::fromUtf8(m_process.readAll());
        if (const QRegularExpressionMatch match = listening.match(m_output); match.hasMatch()) {
            m_baseUrl = match.captured(1);
            return;
        }
    }
}

ReferenceServer::~ReferenceServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}
