#pragma once

#include <QString>
#include <QStringList>

// Where the server keeps its data, as given to --db: a SQLite file (or
// ":memory:"), or a PostgreSQL database named by
// postgresql://user:password@host:port/dbname?option=value.
//
// The password may be left out of the address: it is then taken from the
// environment (SPINWELL_DB_PASSWORD, else libpq's own PGPASSWORD or
// ~/.pgpass), so that it shows in no process list. It never appears in
// anything this class prints.
class DatabaseAddress
{
public:
    static constexpr int kDefaultPostgresPort = 5432;
    inline static const char *const kPasswordVariable = "SPINWELL_DB_PASSWORD";

    // False with a message (free of the password) when the text is not a
    // usable address.
    static bool parse(const QString &text, DatabaseAddress *address, QString *error);

    bool isPostgres() const { return m_postgres; }
    bool isInMemory() const { return !m_postgres && m_sqlitePath == QLatin1String(":memory:"); }

    const QString &sqlitePath() const { return m_sqlitePath; }
    const QString &host() const { return m_host; }
    int port() const { return m_port; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }
    const QString &databaseName() const { return m_databaseName; }
    // libpq connection options (sslmode=require, connect_timeout=5, ...).
    const QStringList &options() const { return m_options; }

    // The address for messages: the file, or the PostgreSQL address without
    // its password.
    QString displayText() const;

private:
    bool m_postgres = false;
    QString m_sqlitePath;
    QString m_host;
    int m_port = kDefaultPostgresPort;
    QString m_user;
    QString m_password;
    QString m_databaseName;
    QStringList m_options;
};
