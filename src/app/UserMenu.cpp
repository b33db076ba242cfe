#include "app/UserMenu.h"

#include "app/AppLog.h"
#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "session/AuthStore.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UserMenu::UserMenu(FrameServices &services, bool compact, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_services(services)
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the pop-up must not reopen it through the button under it.
    setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(this);
    const AuthStore &auth = services.auth;
    const QString name = auth.userName().isEmpty() ? tr("Usuário") : auth.userName();
    auto *nameLabel = new QLabel(name, this);
    nameLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(nameLabel);
    if (!compact) {
        auto *email = new QLabel(auth.userEmail().isEmpty() ? placeholderEmail : auth.userEmail(), this);
        email->setObjectName(QStringLiteral("muted"));
        layout->addWidget(email);
    }

    const Theme &theme = services.theme;
    if (auth.hasPermission(QStringLiteral("Access Control"), FrameNavigation::settingsPage)) {
        auto *settings = new QPushButton(
            SvgIcons::icon(QStringLiteral("settings"), theme.color(QStringLiteral("foreground"))),
            tr("Configurações") + QStringLiteral("    Ctrl I"), this);
        settings->setObjectName(QStringLiteral("openSettings"));
        connect(settings, &QPushButton::clicked, this, [this] {
            m_services.navigation.navigate(FrameNavigation::settingsPage);
            close();
        });
        layout->addWidget(settings);
    }
    auto *logout =
        new QPushButton(SvgIcons::icon(QStringLiteral("log-out"), theme.color(QStringLiteral("destructive"))),
                        compact ? tr("Sair") : tr("Sair da conta"), this);
    logout->setObjectName(QStringLiteral("signOut"));
    logout->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.color(QStringLiteral("destructive")).name()));
    connect(logout, &QPushButton::clicked, this, [this] { signOut(); });
    layout->addWidget(logout);
}

QCoro::Task<> UserMenu::signOut()
{
    AuthStore &auth = m_services.auth;
    close();
    try {
        co_await auth.logout();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "Erro ao fazer logout:" << error.what();
    }
}
