#include "platform/FormatsModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace FormatsModule {

namespace {

QString modulePath()
{
    // An installed program finds the module where its package puts it; the
    // build tree's program and tests, where it was built.
    const QString installedBin = QFileInfo(QStringLiteral(SPINWELL_INSTALLED_BINDIR)).canonicalFilePath();
    if (QCoreApplication::instance() && !installedBin.isEmpty() &&
        QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() == installedBin)
        return QStringLiteral(SPINWELL_FORMATS_INSTALLED);
    return QStringLiteral(SPINWELL_FORMATS_BUILT);
}

struct Loaded
{
    const Table *table = nullptr;
    QString error;
};

Loaded load()
{
    QLibrary library(modulePath());
    const auto entry = reinterpret_cast<Entry>(library.resolve(kEntry));
    if (!entry)
        return {nullptr, library.errorString()};
    const Table *found = entry();
    if (!found || found->version != kVersion)
        return {nullptr, QStringLiteral("%1 is from another build").arg(library.fileName())};
    // Never unloaded: its functions are called for as long as the program runs.
    return {found, {}};
}

const Loaded &loaded()
{
    static const Loaded once = load();
    return once;
}

} // namespace

const Table *table()
{
    return loaded().table;
}

QString loadError()
{
    return loaded().error;
}

} // namespace FormatsModule
