/*
 * Loads the dashboard summary from DashboardService and exposes it together with its loading
 * state, its error text and the texts that depend on the clock, emitting changed() at each state
 * change. open() starts a 60-second timer and does a non-forced read, each timer timeout calls
 * refresh(), and close() stops the timer. refresh() does a forced read. Every read goes through
 * read(), which ignores calls while one is already in flight.
 */
#include "pages/inicio/DashboardModel.h"

#include "api/ApiError.h"
#include "pages/inicio/InicioShortcuts.h"
#include "services/DashboardService.h"

#include <QLocale>
#include <QPointer>

DashboardModel::DashboardModel(DashboardService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    m_timer.setInterval(std::chrono::seconds(60));
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

void DashboardModel::open()
{
    m_timer.start();
    read(false);
}

void DashboardModel::close()
{
    m_timer.stop();
}

QCoro::Task<> DashboardModel::refresh()
{
    return read(true);
}

QCoro::Task<> DashboardModel::read(bool forced)
{
    // A read already in flight wins: overlapping timer ticks and button clicks are dropped, not
    // queued.
    if (m_reading)
        co_return;
    // The model can be destroyed while suspended at co_await, which turns self null, so both
    // resumption paths return before touching any member.
    QPointer<DashboardModel> self(this);
    m_reading = true;
    // Clearing the error and signalling before the await lets the page hide the error box and
    // disable its refresh button for the whole read.
    m_error.clear();
    Q_EMIT changed();
    DashboardService &service = m_service;
    try {
        const DashboardResumo resumo = co_await service.getResumo({}, forced);
        if (!self)
            co_return;
        m_resumo = resumo;
        m_lastSuccess = service.now();
    } catch (const ApiError &failure) {
        if (!self)
            co_return;
        // An empty message falls back to a generic text, while m_resumo and m_lastSuccess keep the
        // values from the last success so the old figures stay on screen.
        m_error = failure.message().isEmpty() ? tr("Erro ao carregar dados") : failure.message();
    }
    m_reading = false;
    Q_EMIT changed();
}

QString DashboardModel::greetingFor(const QTime &time)
{
    // Boundaries are exclusive: 11:59 gives Bom dia, 12:00 gives Boa tarde, and 18:00 gives Boa
    // noite.
    if (time < QTime(12, 0))
        return tr("Bom dia");
    if (time < QTime(18, 0))
        return tr("Boa tarde");
    return tr("Boa noite");
}

QString DashboardModel::greeting(const QString &userName) const
{
    QString name = InicioShortcuts::firstName(userName);
    if (name.isEmpty())
        name = tr("Usuário");
    return QStringLiteral("%1, %2!").arg(greetingFor(m_service.now().toLocalTime().time()), name);
}

QString DashboardModel::sinceText(qint64 seconds)
{
    // Division truncates: 59 s gives agora, 125 s gives 2min atrás, 7200 s gives 2h atrás, and
    // 86400 s or more gives mais de 1 dia.
    if (seconds < 60)
        return tr("agora");
    if (seconds < 3600)
        return tr("%1min atrás").arg(seconds / 60);
    if (seconds < 86400)
        return tr("%1h atrás").arg(seconds / 3600);
    return tr("mais de 1 dia");
}

QString DashboardModel::since() const
{
    if (!m_lastSuccess)
        return {};
    // Clamped at zero, so a clock that reads earlier than the stored success time shows agora
    // rather than a negative count.
    return sinceText(qMax<qint64>(0, m_lastSuccess->secsTo(m_service.now())));
}

QString DashboardModel::monthLine() const
{
    if (!m_resumo)
        return {};
    // The month comes from the clock's current date, not from the summary. It is formatted in
    // Brazilian Portuguese and upper-cased.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QDate today = m_service.now().toLocalTime().date();
    return tr("DADOS REFERENTES A %1").arg(brazil.toString(today, QStringLiteral("MMMM 'de' yyyy")).toUpper());
}
