#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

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
    // Per open container: whether the next element is its first.
    std::vector<bool> m_first;
    bool m_afterKey = false;
};
