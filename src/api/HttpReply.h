#pragma once

#include <QByteArray>

// An answer of the server, whatever its status.
struct HttpReply
{
    int status = 0;
    QByteArray reasonPhrase;
    QByteArray body;

    bool ok() const { return status >= 200 && status <= 299; }
};
