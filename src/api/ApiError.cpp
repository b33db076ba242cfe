/*
 * Builds the error; m_utf8 is declared last, so it is encoded from the already-stored message that
 * what() returns.
 */
#include "api/ApiError.h"

ApiError::ApiError(Kind kind, QString message, int status)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_status(status)
    , m_utf8(m_message.toUtf8())
{
}
