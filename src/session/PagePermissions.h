#pragma once

#include <QObject>
#include <QString>

class AuthStore;

// What the signed-in user may do on one screen.
struct PageAccess
{
    bool canView = false;
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;
    QString accessLevel = QStringLiteral("N"); // "N", "Q" or "E"

    bool operator==(const PageAccess &) const = default;
};

// The access of one screen (module and page names), worked out from the
// store's user and allowed pages.
PageAccess usePagePermissions(const AuthStore &store, const QString &module, const QString &page);

// Keeps a screen's access current: recomputed whenever the user or the
// allowed pages change.
class PagePermissions final : public QObject
{
    Q_OBJECT

public:
    PagePermissions(const AuthStore &store, QString module, QString page, QObject *parent = nullptr);

    const PageAccess &access() const { return m_access; }

Q_SIGNALS:
    void accessChanged(const PageAccess &access);

private:
    void recompute();

    const AuthStore &m_store;
    QString m_module;
    QString m_page;
    PageAccess m_access;
};
