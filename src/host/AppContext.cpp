/*
 * Sets up the application's shared services from a data folder and an API environment: the API
 * config from the base URL, local storage in a "storage" subfolder, and an HTTP transport whose
 * cookie jar is kept in "cookies.txt". Construction throws std::runtime_error when the storage
 * folder cannot be created or the embedded logo resource is missing.
 */
#include "host/AppContext.h"

#include "api/HttpTransport.h"
#include "platform/AppResources.h"
#include "platform/PersistentCookieJar.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

QString preparedDirectory(const QString &path)
{
    // mkpath also succeeds when the folder already exists. The permissions are then narrowed to
    // the owner, and the result of that call is not checked.
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create the data folder " + path.toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

AppContext::AppContext(const QString &dataDirectory, const ApiEnvironment &environment)
    : m_environment(environment)
    , m_apiConfig(environment.BASE_URL)
    , m_localStorage(preparedDirectory(QDir(dataDirectory).filePath(QStringLiteral("storage"))))
{
    // This check runs after the member initializers, so the storage folder already exists when it
    // throws.
    if (!AppResources::exists(AppResources::logoPath))
        throw std::runtime_error("the embedded resources are missing");
    auto *cookies = new PersistentCookieJar(QDir(dataDirectory).filePath(QStringLiteral("cookies.txt")));
    m_transport = std::make_unique<HttpTransport>(cookies, environment.TIMEOUT);
}

AppContext::~AppContext() = default;
