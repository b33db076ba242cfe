/*
 * Builds the user pop-up (name, email when not compact, settings when permitted, sign out) and
 * carries out signing out. signOut closes the pop-up and gathers the outbox entries not yet Done.
 * With none, it logs out at once; otherwise it asks through services.ask, listing them, and logs
 * out only on yes. endSession runs the logout as a coroutine and turns a failure into a logged
 * warning.
 */
#include "app/UserMenu.h"

#include "app/AppLog.h"
#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "api/Outbox.h"
#include "session/AuthStore.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Callers drop the returned task without awaiting it, so this catch is the only place a logout
// failure is seen.
QCoro::Task<> endSession(AuthStore &auth)
{
    try {
        co_await auth.logout();
    } catch (const std::exception &error) {
        qCWarning(lcApp) << "Erro ao fazer logout:" << error.what();
    }
}

} // namespace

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
    // The settings entry appears only with the "Access Control" permission on the settings page.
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

void UserMenu::signOut()
{
    FrameServices &services = m_services;
    // The anchor is taken before close(). The pop-up deletes itself once closed, so the question
    // goes over its parent, or over its window when it has no parent.
    QWidget *over = parentWidget() ? parentWidget() : window();
    close();
    QList<OutboxEntry> pending = services.outbox.entries();
    // Entries already Done do not hold up sign-out: of 3 entries with 1 Done, 2 count as pending.
    pending.removeIf([](const OutboxEntry &entry) { return entry.state == OutboxEntry::State::Done; });
    if (pending.isEmpty()) {
        endSession(services.auth);
        return;
    }
    // The writes stay in this user's file whatever the answer; the question
    // is whether the user leaves them unsent for now.
    services.ask(over, pendingQuestion(services.auth.userName(), pending), [&auth = services.auth](bool yes) {
        if (yes)
            endSession(auth);
    });
}

Question UserMenu::pendingQuestion(const QString &userName, const QList<OutboxEntry> &pending)
{
    Question question;
    question.title = tr("Sair com envios pendentes?");
    const QString who = userName.isEmpty() ? tr("este usuário") : userName;
    // Uses the singular sentence for exactly one pending entry, and "este usuário" when the name
    // is empty.
    question.text = pending.size() == 1
                        ? tr("1 envio ainda não foi aceito pelo servidor. Ele fica guardado neste computador e "
                             "será enviado quando %1 entrar de novo.")
                              .arg(who)
                        : tr("%1 envios ainda não foram aceitos pelo servidor. Eles ficam guardados neste "
                             "computador e serão enviados quando %2 entrar de novo.")
                              .arg(pending.size())
                              .arg(who);
    // A single Refused entry is enough to add the sentence about correcting or discarding.
    bool refused = false;
    for (const OutboxEntry &entry : pending)
        refused |= entry.state == OutboxEntry::State::Refused;
    if (refused)
        question.text += QLatin1Char(' ') + tr("Os recusados pelo servidor esperam ser corrigidos ou descartados.");
    // A long list would push the buttons off the window.
    constexpr qsizetype shown = 5;
    // Shows at most five summaries: 8 pending gives five lines plus "e mais 3", while exactly 5
    // gives five lines and no extra one.
    for (qsizetype at = 0; at < std::min(shown, pending.size()); ++at)
        question.items.append(pending.at(at).summary);
    if (pending.size() > shown)
        question.items.append(tr("e mais %1").arg(pending.size() - shown));
    question.confirm = tr("Sair mesmo assim");
    question.cancel = tr("Cancelar");
    return question;
}
