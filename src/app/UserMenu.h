#pragma once

#include "app/Question.h"
#include "platform/OutboxStore.h"

#include <QFrame>
#include <QList>

struct FrameServices;

// The signed-in user's pop-up: name and e-mail, "Configurações" when permitted,
// and signing out (asked first while writes are still kept for the server).
class UserMenu final : public QFrame
{
    Q_OBJECT

public:
    UserMenu(FrameServices &services, bool compact, QWidget *parent = nullptr);

    // The address shown when the user has none.
    static inline const QString placeholderEmail = QStringLiteral("usuario@spinwell.com.br");

    // The question before signing out with these writes still kept.
    static Question pendingQuestion(const QString &userName, const QList<OutboxEntry> &pending);

private:
    void signOut();

    FrameServices &m_services;
};
