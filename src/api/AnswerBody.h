#pragma once

#include "api/HttpReply.h"

#include <QJsonValue>
#include <QString>

// How the body of a server's answer reads, whatever the server wrote in it.
namespace AnswerBody {

// The value of a successful answer: its JSON, undefined for 204 (no body),
// else the body as text.
QJsonValue value(const HttpReply &reply);
// The message of an answer with an error status: the server's own text when
// it gave one, else the status and its reason.
QString errorMessage(const HttpReply &reply);

} // namespace AnswerBody
