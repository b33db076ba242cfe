#pragma once

#include <QJsonObject>
#include <QStringList>

// The order in which the server's interface lists the fields of the records
// the client writes. A JSON object keeps no order of its own (its keys are
// sorted), so the writer of JSON texts asks here: an object that is one of
// these records is written with its keys in the listed order, any key not
// listed following in alphabetical order.
namespace FieldOrder {

// The listed keys of the record the object is; empty when it is none of them.
const QStringList &of(const QJsonObject &object);

} // namespace FieldOrder
