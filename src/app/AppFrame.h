#pragma once

#include <QPointer>
#include <QWidget>

struct FrameServices;
class DialogLoops;
class LoadingScreen;
class LoginScreen;
class QStackedLayout;
class Shell;

// The whole interface inside the window. It puts the sign-in gate in front of
// the frame: the login screen while nobody is signed in, a loading screen
// while a signed-in session is being ended, the frame once signed in. It is
// also the outer error catcher: a failure outside the current screen replaces
// the interface with an error box until "Tentar novamente".
class AppFrame final : public QWidget
{
    Q_OBJECT

public:
    explicit AppFrame(FrameServices &services, QWidget *parent = nullptr);

    // Takes a failure that escaped the code of a widget; true when handled.
    bool handleFailure(QObject *where, const QString &message);

    Shell *shell() const;
    LoginScreen *loginScreen() const;

private:
    void refresh();
    void show(QWidget *widget);
    void showFailure(const QString &message);
    QWidget *failureBox(const QString &message);

    FrameServices &m_services;
    QStackedLayout *m_stack;
    DialogLoops *m_dialogLoops;
    QPointer<LoginScreen> m_login;
    QPointer<LoadingScreen> m_loading;
    QPointer<Shell> m_shell;
    QPointer<QWidget> m_failure;
    bool m_wasIdleSignedOut = false;
};
