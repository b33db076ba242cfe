#pragma once

#include "services/DashboardResumo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class DashboardService;

// The dashboard without widgets: the summary on screen, its first read and
// its refreshes (every minute while open, or on demand), the failure box that
// keeps the last figures, and the texts that depend on the clock.
class DashboardModel final : public QObject
{
    Q_OBJECT

public:
    explicit DashboardModel(DashboardService &service, QObject *parent = nullptr);

    void setRefreshInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    // The page opened: reads the month (a recent answer shows at once) and
    // refreshes periodically until closed.
    void open();
    void close();
    bool isOpen() const { return m_timer.isActive(); }
    // A forced read ("Atualizar Status", "Tentar novamente", the period).
    QCoro::Task<> refresh();

    const std::optional<DashboardResumo> &resumo() const { return m_resumo; }
    bool isFirstLoading() const { return m_reading && !m_resumo; }
    bool isRefreshing() const { return m_reading; }
    const QString &error() const { return m_error; }

    // "Bom dia, Ana!" for the user's name at the clock's time.
    QString greeting(const QString &userName) const;
    // How long ago the last successful read was; empty before one.
    QString since() const;
    // "DADOS REFERENTES A MARÇO DE 2026" once a summary was read; else empty.
    QString monthLine() const;

    static QString greetingFor(const QTime &time);
    static QString sinceText(qint64 seconds);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> read(bool forced);

    DashboardService &m_service;
    QTimer m_timer;
    std::optional<DashboardResumo> m_resumo;
    std::optional<QDateTime> m_lastSuccess;
    bool m_reading = false;
    QString m_error;
};
