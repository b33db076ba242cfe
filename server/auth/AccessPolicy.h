#pragma once

#include <QString>
#include <QStringList>

class Database;

enum class AccessLevel
{
    None,
    Read,
    Write
};

// What a route asks of the caller: a session, and (unless pages is empty) at
// least the given level on one of the pages that own the resource.
struct Access
{
    QStringList pages;
    AccessLevel level = AccessLevel::Read;

    static Access session() { return {{}, AccessLevel::None}; }
    static Access read(QStringList pages) { return {std::move(pages), AccessLevel::Read}; }
    static Access write(QStringList pages) { return {std::move(pages), AccessLevel::Write}; }
};

// Page rights as stored for each user: "E" writes, "Q" and "Y" read, "N"
// (or no row) gives nothing.
class AccessPolicy
{
public:
    explicit AccessPolicy(Database &database);

    static AccessLevel levelOfFlag(const QString &flag);
    // Whether any of the flags reaches the level.
    static bool grants(const QStringList &flags, AccessLevel level);

    AccessLevel levelOn(qint64 userId, const QString &page);
    bool allows(qint64 userId, const Access &access);

private:
    Database &m_database;
};
