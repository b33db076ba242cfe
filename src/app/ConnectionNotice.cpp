/*
 * Shows a one-line banner while ServerReach reports the server unreachable, and hides it again as
 * soon as it reports the server reachable. ServerReach's changed signal and a one-second timer
 * both call refresh, which toggles visibility, starts or stops the timer and rebuilds the detail
 * text from detail(). The retry button goes straight to ServerReach::probeNow. Theme changes only
 * repaint the background, border and icon.
 */
#include "app/ConnectionNotice.h"

#include "api/ServerReach.h"
#include "services/LocalCatalog.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ConnectionNotice::ConnectionNotice(ServerReach &reach, Theme &theme, const LocalCatalog *localCopy,
                                   QWidget *parent)
    : QWidget(parent)
    , m_reach(reach)
    , m_localCopy(localCopy)
    , m_theme(theme)
    , m_title(new QLabel(tr("Sem conexão com o servidor"), this))
    , m_detail(new QLabel(this))
    , m_retry(new QPushButton(tr("Tentar agora"), this))
    , m_countdown(new QTimer(this))
{
    setObjectName(QStringLiteral("connectionNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // Screen readers announce the title, because the banner itself has no text.
    setAccessibleName(m_title->text());
    // One line, so that the screen under it loses as little height as it can.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 4, 24, 4);
    layout->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("connectionIcon"));
    layout->addWidget(icon);
    m_title->setObjectName(QStringLiteral("connectionTitle"));
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_detail->setObjectName(QStringLiteral("connectionDetail"));
    layout->addWidget(m_title);
    layout->addWidget(m_detail, 1);
    m_retry->setObjectName(QStringLiteral("connectionRetry"));
    layout->addWidget(m_retry);
    // The notice only asks for a probe; it learns the outcome later through the changed signal.
    connect(m_retry, &QPushButton::clicked, &m_reach, &ServerReach::probeNow);
    // The countdown only moves the text; the probes keep their own time.
    m_countdown->setInterval(1000);
    // Each tick recomputes the whole detail line, so the seconds left to the next probe count
    // down.
    connect(m_countdown, &QTimer::timeout, this, &ConnectionNotice::refresh);
    connect(&m_reach, &ServerReach::changed, this, &ConnectionNotice::refresh);
    connect(&m_theme, &Theme::changed, this, &ConnectionNotice::paint);
    // Both run once here, so the banner starts in the right state before any signal arrives.
    paint();
    refresh();
}

QString ConnectionNotice::detail() const
{
    QStringList parts;
    // An invalid time means no failure has been recorded yet, so that sentence is left out.
    if (m_reach.lastFailure().isValid())
        parts << tr("Última tentativa às %1.").arg(m_reach.lastFailure().toString(QStringLiteral("HH:mm:ss")));
    if (m_reach.nextProbe().isValid()) {
        // Rounds up to whole seconds and never goes below zero. For example, 1500 ms left shows 2,
        // 1 ms shows 1, and a probe time already past (-500 ms) gives 499 / 1000 = 0.
        const qint64 seconds =
            std::max<qint64>(0, (QDateTime::currentDateTime().msecsTo(m_reach.nextProbe()) + 999) / 1000);
        parts << (seconds == 1 ? tr("Nova tentativa em 1 segundo.") : tr("Nova tentativa em %1 segundos.").arg(seconds));
    } else {
        parts << tr("Tentando de novo...");
    }
    parts << tr("O que está na tela pode estar desatualizado.");
    // Orders go on from the counter's copy: how old it is matters.
    if (m_localCopy && m_localCopy->refreshedAt().isValid())
        parts << tr("Novos pedidos usam a cópia local de %1.")
                     .arg(m_localCopy->refreshedAt().toLocalTime().toString(QStringLiteral("dd/MM 'às' HH:mm")));
    return parts.join(QLatin1Char(' '));
}

void ConnectionNotice::refresh()
{
    const bool away = !m_reach.isReachable();
    setVisible(away);
    // The active check matters because QTimer::start restarts a running timer, and each changed
    // signal would push the next tick back.
    if (away && !m_countdown->isActive())
        m_countdown->start();
    else if (!away)
        m_countdown->stop();
    // The text is only built while the banner is visible.
    if (away)
        m_detail->setText(detail());
    // Retry is enabled only while a next probe time is set, so it stays disabled while none is
    // scheduled.
    m_retry->setEnabled(away && m_reach.nextProbe().isValid());
}

void ConnectionNotice::paint()
{
    const QColor text = m_theme.color(QStringLiteral("foreground"));
    setStyleSheet(QStringLiteral("#connectionNotice { background: %1; border-bottom: 1px solid %2; }")
                      .arg(m_theme.isDark() ? QStringLiteral("#3b2f12") : QStringLiteral("#fef3c7"),
                           m_theme.isDark() ? QStringLiteral("#78571a") : QStringLiteral("#f59e0b")));
    // The icon is not kept as a member, so it is looked up by object name. Its pixmap is redrawn
    // in the theme's foreground colour.
    if (auto *icon = findChild<QLabel *>(QStringLiteral("connectionIcon")))
        icon->setPixmap(SvgIcons::icon(QStringLiteral("wifi-off"), text, 20).pixmap(20, 20));
}
