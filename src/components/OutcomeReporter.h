#pragma once

#include <QPointer>
#include <QString>

class NotificationStore;
class Toaster;

// How an operation tells the user its outcome when the dialog or screen that
// started it may be gone by the time the server answers: as a toast of the
// window that started it while that lives, else as a notification, which
// outlives every screen. An outcome belongs to the user who started the
// operation: once that user has signed out it is told to nobody, never to the
// next user. A coroutine takes one by value before its first co_await and
// uses it instead of anything of its widget.
class OutcomeReporter
{
public:
    explicit OutcomeReporter(Toaster &toaster);

    void success(const QString &text) const { report(text, QStringLiteral("success")); }
    void error(const QString &text) const { report(text, QStringLiteral("error")); }
    void info(const QString &text) const { report(text, QStringLiteral("info")); }

private:
    void report(const QString &text, const QString &type) const;

    QPointer<Toaster> m_toaster;
    QPointer<NotificationStore> m_notifications;
    quint64 m_owner;
};
