#pragma once

#include <QString>

#include <QtGlobal>

#include <string>
#include <string_view>

class QJsonValue;

// Writes compact JSON straight into a byte buffer. A page of a hundred
// records built as QJsonObjects first and serialised after costs most of a
// list request; writing the rows as they come from the database does not.
// Numbers follow QJsonDocument: integers as integers, other doubles in their
// shortest form.
class JsonWriter
{
public:
    JsonWriter();

    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    // Keys are the server's own names, never outside text.
    JsonWriter &key(std::string_view name);
    JsonWriter &value(const QString &text);
    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(static_cast<qint64>(number)); }
    JsonWriter &value(double number);
    JsonWriter &value(bool flag);
    JsonWriter &null();
    // An amount kept in whole cents, as the decimal reais the answers carry:
    // 1250 is 12.5, 1200 is 12; the same text as the amount's double.
    JsonWriter &amount(qint64 cents);
    // Any value built the usual way (a small object, a Money amount), written in place.
    JsonWriter &value(const QJsonValue &json);

    // Shorthands for one member.
    template<typename T>
    JsonWriter &member(std::string_view name, const T &v)
    {
        key(name);
        return value(v);
    }

    const std::string &text() const { return m_out; }
    std::string take() { return std::move(m_out); }

private:
    void beforeValue();

    std::string m_out;
    // Whether a value was written in the open container: the next one then
    // follows a comma. A key or an opened container resets it.
    bool m_needsComma = false;
};
