#pragma once

#include "api/UploadFile.h"

#include <QCoroTask>
#include <QString>

class ApiConfig;
class HttpClient;

// Uploads pictures (product pictures, piece photos) to the server's storage.
class StorageService
{
public:
    StorageService(HttpClient &http, const ApiConfig &config);

    // Yields the address of the stored picture.
    QCoro::Task<QString> uploadImage(UploadFile file);

private:
    HttpClient &m_http;
    const ApiConfig &m_config;
};
