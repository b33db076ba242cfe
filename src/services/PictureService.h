#pragma once

#include "api/HttpTransport.h"

#include <QCoroTask>
#include <QString>

// Fetches pictures by their address (product pictures the storage upload
// returned). Pictures are public: the request carries no session cookies.
class PictureService
{
public:
    explicit PictureService(int timeoutMs);

    // The picture's bytes; empty when it cannot be fetched. Never fails.
    QCoro::Task<QByteArray> fetch(QString url);

private:
    HttpTransport m_transport;
};
