#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// Copies each record with an added "id": the text form of its key field (whole
// numbers without a fraction), or of what the key function yields.
QList<QJsonObject> withRowIds(const QList<QJsonObject> &records, const QString &key);
QList<QJsonObject> withRowIds(const QList<QJsonObject> &records,
                              const std::function<QString(const QJsonObject &)> &key);
// The text form withRowIds gives a field's value; empty for absent values.
QString rowIdText(const QJsonValue &value);
