#include "app/AppFrame.h"

#include "app/AppLog.h"
#include "app/FrameServices.h"
#include "app/LoadingScreen.h"
#include "app/PageHost.h"
#include "app/Shell.h"
#include "components/ToastHost.h"
#include "session/AuthStore.h"
#include "session/LoginScreen.h"
#include "session/PermissionSync.h"
#include "ui/DialogLoops.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWindow>

AppFrame::AppFrame(FrameServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_stack(new QStackedLayout(this))
    , m_dialogLoops(new DialogLoops(this))
{
    setObjectName(QStringLiteral("appFrame"));
    // One place for every screen's toasts; they go with the frame.
    new ToastHost(services.toaster, services.theme, this);
    connect(&services.auth, &AuthStore::changed, this, &AppFrame::refresh);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (focused && window()->windowHandle() == focused)
            m_services.permissionSync.windowFocused();
    });
    // A session restored at start is shown at once and not checked; otherwise
    // the gate checks whether a stored profile still has a valid session.
    m_wasIdleSignedOut = !services.auth.isAuthenticated() && !services.auth.isLoading();
    refresh();
    if (m_wasIdleSignedOut)
        services.auth.checkAuth();
}

bool AppFrame::handleFailure(QObject *where, const QString &message)
{
    // A failure inside the current screen trips the screen's own catcher.
    for (QObject *object = where; object; object = object->parent()) {
        if (m_shell && object == &m_shell->pageHost()) {
            m_shell->pageHost().fail(message);
            return true;
        }
    }
    showFailure(message);
    return true;
}

Shell *AppFrame::shell() const
{
    return m_shell.data();
}

LoginScreen *AppFrame::loginScreen() const
{
    return m_login.data();
}

void AppFrame::refresh()
{
    if (m_failure)
        return;
    const AuthStore &auth = m_services.auth;
    // Whenever nobody is signed in and nothing runs any more (after a failed
    // sign-in or a sign-out), check again for a stored session.
    const bool idleSignedOut = !auth.isAuthenticated() && !auth.isLoading();
    const bool becameIdle = idleSignedOut && !m_wasIdleSignedOut;
    m_wasIdleSignedOut = idleSignedOut;
    if (becameIdle)
        m_services.auth.checkAuth();

    if (!auth.isAuthenticated()) {
        if (!m_login)
            m_login = new LoginScreen(m_services.auth, m_services.theme);
        show(m_login);
    } else if (auth.isLoading()) {
        if (!m_loading)
            m_loading = new LoadingScreen;
        show(m_loading);
    } else if (!m_shell) {
        m_shell = new Shell(m_services);
        show(m_shell);
        // The frame fades in.
        auto *effect = new QGraphicsOpacityEffect(m_shell);
        m_shell->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", m_shell);
        fade->setDuration(200);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, m_shell,
                [shell = m_shell] { shell->setGraphicsEffect(nullptr); });
        fade->start();
    } else {
        show(m_shell);
    }
}

void AppFrame::show(QWidget *widget)
{
    if (m_stack->indexOf(widget) < 0)
        m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
    // Screens of another state are dropped, so each sign-in starts afresh;
    // a page under a dialog running its own loop (the print dialog, a
    // question) goes once that loop has ended, as the code after it expects
    // the page and the dialog alive.
    const auto drop = [this, widget](auto &other) {
        if (other && other.data() != widget) {
            m_stack->removeWidget(other);
            other->hide();
            m_dialogLoops->afterThem([gone = QPointer<QWidget>(other.data())] {
                if (gone)
                    gone->deleteLater();
            });
            other = nullptr;
        }
    };
    drop(m_login);
    drop(m_loading);
    drop(m_shell);
}

void AppFrame::showFailure(const QString &message)
{
    qCWarning(lcApp) << "[ErrorBoundary] Caught error:" << message;
    if (m_failure)
        return;
    m_failure = failureBox(message);
    m_stack->addWidget(m_failure);
    m_stack->setCurrentWidget(m_failure);
}

QWidget *AppFrame::failureBox(const QString &message)
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->addStretch();
    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("appError"));
    box->setMaximumWidth(520);
    auto *layout = new QVBoxLayout(box);
    auto *title = new QLabel(QStringLiteral("⚠  ") + tr("Algo deu errado"), box);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    layout->addWidget(title);
    auto *text = new QLabel(message.isEmpty() ? tr("Ocorreu um erro inesperado.") : message, box);
    text->setObjectName(QStringLiteral("failureMessage"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *retry = new QPushButton(tr("Tentar novamente"), box);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, [this] {
        m_stack->removeWidget(m_failure);
        m_failure->deleteLater();
        m_failure = nullptr;
        // Draw the interface again from scratch.
        if (m_shell) {
            m_stack->removeWidget(m_shell);
            m_shell->deleteLater();
            m_shell = nullptr;
        }
        refresh();
    });
    layout->addWidget(retry, 0, Qt::AlignLeft);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch();
    return page;
}
