#pragma once

#include <QJsonValue>

// The record an answer carries: the first element of its data array, its data
// when that is one object, the first element of the answer itself when it is an
// array, else the answer as it is. Throws ApiError when there is no record.
QJsonValue firstRecord(const QJsonValue &answer);
