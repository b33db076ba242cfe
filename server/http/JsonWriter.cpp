/*
 * Builds compact JSON by appending to one std::string. Every value and opener first calls
 * beforeValue, which writes a comma when the open container already holds an element. Openers and
 * key clear that flag, and closers set it. Callers must balance each begin with its end and follow
 * each key with one value; the nesting is not tracked. Texts are escaped and encoded to UTF-8 by
 * hand, and take moves the finished buffer out.
 */
#include "http/JsonWriter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

JsonWriter::JsonWriter()
{
    m_out.reserve(4096);
}

void JsonWriter::beforeValue()
{
    if (m_needsComma)
        m_out += ',';
    // Set now, so the next sibling gets its comma.
    m_needsComma = true;
}

JsonWriter &JsonWriter::beginObject()
{
    beforeValue();
    m_out += '{';
    // Cleared after the brace, so the first member gets no comma.
    m_needsComma = false;
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_out += '}';
    // No beforeValue here: the closing brace ends the value that beginObject began, whose comma is
    // already written.
    m_needsComma = true;
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    m_needsComma = false;
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_out += ']';
    m_needsComma = true;
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    beforeValue();
    m_out += '"';
    m_out.append(name);
    m_out.append("\":", 2);
    // The value that follows sees the flag cleared and writes no comma, giving {"a":1,"b":2}.
    m_needsComma = false;
    return *this;
}

// Encodes UTF-16 to UTF-8 and escapes in one pass, into room made up front
// (at most six bytes per code unit, for "\u001f"): a page of a hundred
// records holds a thousand texts, and this is most of their cost.
JsonWriter &JsonWriter::value(const QString &text)
{
    beforeValue();
    static constexpr char hex[] = "0123456789abcdef";
    const std::size_t at = m_out.size();
    // Room for the worst case of six bytes per unit plus the quotes. A pair of units encodes to
    // four bytes and any other unit to at most three, so the room always suffices. The excess is
    // cut at the end.
    m_out.resize(at + 6 * static_cast<std::size_t>(text.size()) + 2);
    char *out = m_out.data() + at;
    *out++ = '"';
    const auto *unit = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = unit + text.size();
    while (unit != end) {
        char32_t code = *unit++;
        if (code < 0x80) {
            switch (code) {
            case '"': *out++ = '\\'; *out++ = '"'; break;
            case '\\': *out++ = '\\'; *out++ = '\\'; break;
            case '\b': *out++ = '\\'; *out++ = 'b'; break;
            case '\f': *out++ = '\\'; *out++ = 'f'; break;
            case '\n': *out++ = '\\'; *out++ = 'n'; break;
            case '\r': *out++ = '\\'; *out++ = 'r'; break;
            case '\t': *out++ = '\\'; *out++ = 't'; break;
            default:
                if (code < 0x20) {
                    out = std::copy_n("\\u00", 4, out);
                    *out++ = hex[code >> 4];
                    *out++ = hex[code & 0xf];
                } else {
                    *out++ = static_cast<char>(code);
                }
            }
            continue;
        }
        // A surrogate pair is joined into one code point. A lone half becomes U+FFFD, which
        // encodes to three bytes.
        if (QChar::isHighSurrogate(code) && unit != end && QChar::isLowSurrogate(*unit)) {
            code = QChar::surrogateToUcs4(static_cast<char16_t>(code), *unit++);
        } else if (QChar::isSurrogate(code)) {
            code = QChar::ReplacementCharacter; // half of a pair is no character
        }
        // Code points below 0x800 take two bytes, the rest of the BMP three and the others four.
        // For é (0xE9): 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        if (code < 0x800) {
            *out++ = static_cast<char>(0xc0 | (code >> 6));
        } else {
            if (code < 0x10000) {
                *out++ = static_cast<char>(0xe0 | (code >> 12));
            } else {
                *out++ = static_cast<char>(0xf0 | (code >> 18));
                *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            }
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        }
        *out++ = static_cast<char>(0x80 | (code & 0x3f));
    }
    *out++ = '"';
    // The string is cut back to the bytes actually written.
    m_out.resize(static_cast<std::size_t>(out - m_out.data()));
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    beforeValue();
    m_out += std::to_string(number);
    return *this;
}

JsonWriter &JsonWriter::value(double number)
{
    beforeValue();
    // JSON has no NaN or Infinity, so those become null. Finite values take their shortest
    // round-trip form: 0.1 gives "0.1".
    if (!std::isfinite(number))
        m_out += "null";
    else
        m_out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest).toStdString();
    return *this;
}

JsonWriter &JsonWriter::amount(qint64 cents)
{
    beforeValue();
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : cents;
    if (cents < 0)
        m_out += '-';
    m_out += std::to_string(magnitude / 100);
    // A trailing zero of the cents is dropped: 1205 gives 12.05, 1250 gives 12.5, 1200 gives 12,
    // and -5 gives -0.05.
    if (const unsigned fraction = magnitude % 100; fraction != 0) {
        m_out += '.';
        m_out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            m_out += static_cast<char>('0' + fraction % 10);
    }
    return *this;
}

JsonWriter &JsonWriter::value(bool flag)
{
    beforeValue();
    m_out += flag ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::null()
{
    beforeValue();
    m_out += "null";
    return *this;
}

JsonWriter &JsonWriter::value(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return value(json.toBool());
    case QJsonValue::Double:
        return value(json.toDouble());
    case QJsonValue::String:
        return value(json.toString());
    case QJsonValue::Object:
        // Objects and arrays are serialised whole by QJsonDocument, so the comma is placed here
        // rather than by another overload.
        beforeValue();
        m_out += QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact).toStdString();
        return *this;
    case QJsonValue::Array:
        beforeValue();
        m_out += QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact).toStdString();
        return *this;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and Undefined both come here and are written as null.
    return null();
}
