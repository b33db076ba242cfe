#pragma once

#include <QString>

// The database of one test server. By default a private in-memory SQLite
// database. When the environment names a PostgreSQL server — the address of
// a database to connect to in SPINWELL_TEST_POSTGRES, or a file holding it in
// SPINWELL_TEST_POSTGRES_FILE (written by the throw-away cluster the test
// run starts) — a PostgreSQL database of its own, created empty here and
// dropped at the end, so that the same tests run on both backends.
class TestDatabase
{
public:
    // sqliteFile: a database file instead of the in-memory database, when
    // the tests run on SQLite.
    explicit TestDatabase(const QString &sqliteFile = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // What --db or ServerConfig::databasePath takes.
    const QString &location() const { return m_location; }

    // Whether the tests of this process run on PostgreSQL.
    static bool isPostgres();
    // The PostgreSQL server's address; empty when the tests run on SQLite.
    static QString serverAddress();

private:
    QString m_name;
    QString m_location;
};
