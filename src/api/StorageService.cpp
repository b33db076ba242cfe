/*
 * Uploads a picture and yields the "url" of the first record in the server's answer. A failed
 * answer or one without records throws a server error, with the server's message or a fixed one;
 * each ApiError is logged and rethrown, given a generic message when it had none.
 */
#include "api/StorageService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/ApiError.h"
#include "api/ApiLog.h"
#include "api/ApiResponse.h"
#include "api/HttpClient.h"

#include <QJsonArray>
#include <QJsonObject>

StorageService::StorageService(HttpClient &http, const ApiConfig &config)
    : m_http(http)
    , m_config(config)
{
}

QCoro::Task<QString> StorageService::uploadImage(UploadFile file)
{
    try {
        const QJsonValue answer =
            co_await m_http.upload(m_config.getUrl(ApiEndpoints::STORAGE::BASE + ApiEndpoints::STORAGE::UPLOAD), file);
        const ApiResponse response = ApiResponse::fromJson(answer);
        if (!response.success || response.data.isUndefined() || response.data.isNull()) {
            throw ApiError::server(response.processMessage.isEmpty()
                                       ? QStringLiteral("Falha ao fazer upload da imagem")
                                       : response.processMessage);
        }
        const QJsonArray records = response.data.toArray();
        // Data that is not an array converts to an empty one, so both cases fail here.
        if (!response.data.isArray() || records.isEmpty())
            throw ApiError::server(QStringLiteral("Resposta inesperada do servidor"));
        co_return records.first().toObject().value(QStringLiteral("url")).toString();
    } catch (const ApiError &error) {
        qCWarning(lcApi) << "Erro no upload de imagem:" << error.message();
        // Kind and status are kept, so callers can still tell failures apart.
        if (error.message().isEmpty())
            throw ApiError(error.kind(), QStringLiteral("Falha ao fazer upload da imagem. Tente novamente."),
                           error.status());
        throw;
    }
}
