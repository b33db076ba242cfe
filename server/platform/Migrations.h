#pragma once

#include <QSqlDatabase>
#include <QString>

// Brings the schema to the version this build expects. Each step runs in its
// own transaction and is recorded in schema_migrations, so a database is
// migrated once, step by step, whatever version it was left at.
namespace Migrations {

bool apply(QSqlDatabase &db, QString *error);
// Stops at an older version: how a database left by an earlier build looks.
bool applyUpTo(QSqlDatabase &db, int version, QString *error);
int latestVersion();
// Whether the text searches have trigram indexes: always on SQLite; on
// PostgreSQL when pg_trgm could be added (see the step that adds it).
bool hasTextIndexes(QSqlDatabase &db);

} // namespace Migrations
