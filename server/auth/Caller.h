#pragma once

#include <QString>

// The signed-in user on whose behalf a request runs.
struct Caller
{
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 sessionId = 0;
    QString username;
};
