/*
 * Maps a build-time environment name to its server address, a number and a postal-code service
 * address.
 */
#include "api/ApiEnvironment.h"

#include "BuildEnvironment.h"

ApiEnvironment ApiEnvironment::active()
{
    return named(QStringLiteral(SPINWELL_ENV_NAME));
}

ApiEnvironment ApiEnvironment::named(const QString &name)
{
    // Matching is exact; any other name, empty included, gets the local development settings under
    // the name "development".
    if (name == QLatin1String("staging"))
        return {name, QStringLiteral(SPINWELL_STAGING_URL), 15000, QStringLiteral(SPINWELL_CEP_URL)};
    if (name == QLatin1String("production"))
        return {name, QStringLiteral(SPINWELL_PRODUCTION_URL), 20000, QStringLiteral(SPINWELL_CEP_URL)};
    // The reference server answers postal codes too, offline.
    return {QStringLiteral("development"), QStringLiteral("http://localhost:5013"), 10000,
            QStringLiteral("http://localhost:5013")};
}
