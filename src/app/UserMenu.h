#pragma once

#include <QCoroTask>
#include <QFrame>

struct FrameServices;

// The signed-in user's pop-up: name and e-mail, "Configurações" when permitted,
// and signing out.
class UserMenu final : public QFrame
{
    Q_OBJECT

public:
    UserMenu(FrameServices &services, bool compact, QWidget *parent = nullptr);

    // The address shown when the user has none.
    static inline const QString placeholderEmail = QStringLiteral("usuario@spinwell.com.br");

private:
    QCoro::Task<> signOut();

    FrameServices &m_services;
};
