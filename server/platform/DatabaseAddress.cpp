#include "platform/DatabaseAddress.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

bool DatabaseAddress::parse(const QString &text, DatabaseAddress *address, QString *error)
{
    *address = DatabaseAddress();
    const bool postgres =
        text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
    if (!postgres) {
        if (text.trimmed().isEmpty()) {
            *error = QStringLiteral("the database file name is empty");
            return false;
        }
        address->m_sqlitePath = text;
        return true;
    }
    // The message never repeats the text: it may hold the password.
    const QUrl url(text, QUrl::StrictMode);
    const QString name = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || name.isEmpty() || name.contains(u'/')) {
        *error = QStringLiteral("a PostgreSQL address reads postgresql://user:password@host:port/dbname");
        return false;
    }
    address->m_postgres = true;
    address->m_host = url.host();
    address->m_port = url.port(kDefaultPostgresPort);
    address->m_user = url.userName();
    address->m_password = url.password();
    address->m_databaseName = name;
    if (address->m_password.isEmpty())
        address->m_password = qEnvironmentVariable(kPasswordVariable);
    static const QRegularExpression optionName(QStringLiteral("^[a-z_]+$"));
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // The driver separates options with ';' and takes no quoting.
        if (!optionName.match(key).hasMatch() || value.contains(u';') || value.contains(u' ')) {
            *error = QStringLiteral("unusable PostgreSQL option %1").arg(key.left(40));
            return false;
        }
        address->m_options << key + u'=' + value;
    }
    return true;
}

QString DatabaseAddress::displayText() const
{
    if (!m_postgres)
        return m_sqlitePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(m_user);
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(u'/' + m_databaseName);
    return url.toString();
}
