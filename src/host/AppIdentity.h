#pragma once

#include <QString>

class QCoreApplication;

// The program's identity, fixed when it is built.
namespace AppIdentity {
inline const QString productName = QStringLiteral("SpinWell");
inline const QString version = QStringLiteral("1.0.0");
inline const QString identifier = QStringLiteral("com.spinwell.app");
inline const QString windowTitle = QStringLiteral("SpinWell - Sistema de Gestão de Lavanderia");

void apply(QCoreApplication &application);
// The folder of the user's data that belongs to this program.
QString dataDirectory();
} // namespace AppIdentity
