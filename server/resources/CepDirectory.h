#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A few real Brazilian postal codes, answered in the shape of the public
// postal-code service, for machines that cannot reach that service.
namespace CepDirectory {

std::optional<QJsonObject> find(const QString &eightDigits);

} // namespace CepDirectory
