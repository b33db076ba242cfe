#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

class Outbox;
class Toaster;
struct OutboxEntry;

// Tells once, as a toast of the interface (and so in the notification list),
// the outcome of a write whose first answer was lost and that no screen shows
// any more: the order's ROL, the payment or credit taken, or the server's
// refusal.
class OutboxReports final : public QObject
{
    Q_OBJECT

public:
    OutboxReports(Outbox &outbox, Toaster &toaster, QObject *parent = nullptr);

    struct Report
    {
        bool done = false;
        QString text;
    };
    // What the user is told of a write's definitive answer.
    static Report settled(const OutboxEntry &entry, const QJsonValue &answer);
    static Report refused(const OutboxEntry &entry, const QString &message);

private:
    void tell(const Report &report);

    Toaster &m_toaster;
};
