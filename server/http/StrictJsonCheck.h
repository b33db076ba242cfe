#pragma once

#include <QByteArray>
#include <QString>

// What the JSON parser lets through but this server must not store: an
// object naming the same field twice (the parser keeps one silently, so what
// was checked may not be what the sender meant) and texts holding NUL
// characters (cut short by C code, invisible on screen and in reports).
class StrictJsonCheck
{
public:
    // json must already be valid JSON. Answers the refusal message, or an
    // empty text when the document is acceptable.
    static QString problemIn(const QByteArray &json);
};
