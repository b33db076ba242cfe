#pragma once

#include <QJsonValue>

#include <optional>

struct OutboxEntry;

// The id of the record a done write made, as the writes waiting on it take
// it: a customer's code, an order's ROL.
std::optional<qint64> outboxRecordId(const OutboxEntry &done, const QJsonValue &answer);
