#pragma once

#include <QByteArray>
#include <QString>

// What the JSON parser lets through but this server must not store: an
// object naming the same field twice (the parser keeps one silently, so what
// was checked may not be what the sender meant), texts holding NUL
// characters, escaped or raw (cut short by C code, invisible on screen and
// in reports), other raw control characters (JSON allows them only
// escaped), and half of a surrogate pair (no character at all: each reader
// replaces it its own way, so one record would read back differently).
class StrictJsonCheck
{
public:
    // json must already be valid JSON. Answers the refusal message, or an
    // empty text when the document is acceptable.
    static QString problemIn(const QByteArray &json);
};
