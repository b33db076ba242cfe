/*
 * Registers the public route that validates a postal code and answers it from CepDirectory.
 */
#include "resources/CepRoutes.h"

#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/Router.h"
#include "resources/CepDirectory.h"

#include <QRegularExpression>

void CepRoutes::registerRoutes(Router &router)
{
    router.publicGet(R"(/ws/([^/]+)/json/?)", [](const HttpRequest &req, HttpResponse &res) {
        const QString cep = QString::fromStdString(req.capture(1));
        static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
        // Anything other than exactly eight ASCII digits gets a 400 before the lookup.
        if (!eightDigits.match(cep).hasMatch())
            throw HttpError::badRequest(QStringLiteral("CEP inválido: informe 8 dígitos."));
        const std::optional<QJsonObject> found = CepDirectory::find(cep);
        // An unknown code still gets a normal answer, the object {"erro": true}.
        ApiReply::bare(res, found.value_or(QJsonObject{{"erro", true}}));
    });
}
