#pragma once

#include "components/StatusTagSpec.h"

#include <QJsonValue>

#include <optional>

// The code tables shown as pills. A code missing from its table is shown as
// the code itself, neutral, with a dot.
namespace StatusTags {
// "Y" is "Ativo"; anything else, missing included, is "Inativo".
StatusTagSpec activeStatus(const QJsonValue &isActive);
StatusTagSpec orderSituation(const QString &code);
StatusTagSpec paymentSituation(const QString &code);
// None when the field is empty or absent: the screen shows a muted "—".
std::optional<StatusTagSpec> deliveryForm(const QString &code);
StatusTagSpec clientType(const QString &code);
StatusTagSpec priceTableType(const QString &code);
} // namespace StatusTags
