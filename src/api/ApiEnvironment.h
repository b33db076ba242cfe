#pragma once

#include <QString>

// A server the client can be built for: its base address (no trailing slash)
// and the default time-out of the session calls.
struct ApiEnvironment
{
    QString name;
    QString BASE_URL;
    int TIMEOUT = 0;
    // Host of the postal-code lookup (GET /ws/{cep}/json/).
    QString CEP_URL;

    // The environment of this build; it cannot change while the program runs.
    static ApiEnvironment active();
    // A name missing from the table falls back to development.
    static ApiEnvironment named(const QString &name);
};
