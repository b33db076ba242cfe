/*
 * Keeps one key per write until a send of it gets an answer, so a send repeated after no answer
 * reuses the same key.
 */
#include "api/WriteKeys.h"

#include "api/ApiError.h"

#include <QUuid>

QByteArray WriteKeys::keyFor(const QByteArray &write)
{
    auto found = m_keys.constFind(write);
    if (found != m_keys.cend())
        return *found;
    const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    m_keys.insert(write, key);
    return key;
}

void WriteKeys::settle(const QByteArray &write, const ApiError *failure)
{
    // No failure, or any failure other than a transport one or a time-out, forgets the key.
    if (!failure || !leftUnknown(*failure))
        m_keys.remove(write);
}

bool WriteKeys::leftUnknown(const ApiError &failure)
{
    // A refused certificate stops the request before it is sent.
    return failure.kind() == ApiError::Kind::Transport || failure.kind() == ApiError::Kind::Timeout;
}
