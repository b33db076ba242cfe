#pragma once

#include <QString>

class Database;
class Router;

// POST /api/Storage/upload stores a picture under a random name; GET
// /files/{name} serves it back.
class StorageRoutes
{
public:
    static constexpr qsizetype kMaxBytes = 5 * 1024 * 1024;

    // directory: where pictures are kept; publicUrl: the base of the
    // addresses handed out (empty: the address the client used).
    StorageRoutes(Database &database, QString directory, QString publicUrl);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    QString m_directory;
    QString m_publicUrl;
};
