#pragma once

#include <QString>

class QCoreApplication;

// The program's identity, fixed when it is built.
namespace AppIdentity {
inline const QString productName = QStringLiteral("SpinWell");
inline const QString identifier = QStringLiteral("com.spinwell.app");
inline const QString windowTitle = QStringLiteral("SpinWell - Sistema de Gestão de Lavanderia");

// The project's version, from CMake.
QString version();
void apply(QCoreApplication &application);
// The folder of the user's data that belongs to this program.
QString dataDirectory();
} // namespace AppIdentity
