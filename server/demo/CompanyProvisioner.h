#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class PasswordHasher;

// Creates companies and their users outside any session: for the first
// administrator of a new shop and for the demo data.
class CompanyProvisioner
{
public:
    struct User
    {
        QString username;
        QString nome;
        QString email;
        QString password;
        // Flag per page name; pages left out get "N".
        QHash<QString, QString> rights;
    };

    CompanyProvisioner(QSqlDatabase &db, const PasswordHasher &hasher);

    std::optional<qint64> findCompany(const QString &code);
    qint64 createCompany(const QString &code, const QString &nome);
    qint64 createUser(qint64 companyId, const User &user);
    // Rights that give "E" on every page of the catalogue.
    static QHash<QString, QString> fullRights();

private:
    QSqlDatabase &m_db;
    const PasswordHasher &m_hasher;
};
