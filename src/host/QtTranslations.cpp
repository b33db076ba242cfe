/*
 * Loads Qt's own qtbase translations for Brazilian Portuguese from the Qt installation's
 * translations folder and installs them on the application.
 */
#include "host/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

bool install(QCoreApplication &application)
{
    // The application owns the translator. A failed load deletes it, so nothing is left behind.
    auto *translator = new QTranslator(&application);
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslations
