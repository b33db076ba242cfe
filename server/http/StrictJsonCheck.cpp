#include "http/StrictJsonCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <vector>

namespace {
struct Level
{
    bool isObject = false;
    bool expectingKey = false;
    QSet<QString> keys;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

QString StrictJsonCheck::problemIn(const QByteArray &json)
{
    std::vector<Level> levels;
    const qsizetype size = json.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = json.at(i);
        if (c == '"') {
            // The string runs to the next quote that no backslash escapes.
            bool escaped = false;
            qsizetype end = i + 1;
            for (; end < size; ++end) {
                const char s = json.at(end);
                if (s == '\\' && end + 5 < size && json.at(end + 1) == 'u') {
                    int value = 0;
                    for (int k = 2; k <= 5; ++k)
                        value = value * 16 + std::max(0, hexValue(json.at(end + k)));
                    if (value == 0)
                        return QStringLiteral("O corpo da requisição contém caracteres nulos.");
                    escaped = true;
                    end += 5;
                } else if (s == '\\') {
                    escaped = true;
                    ++end;
                } else if (s == '"') {
                    break;
                }
            }
            if (!levels.empty() && levels.back().isObject && levels.back().expectingKey) {
                const QByteArray token = json.mid(i, end - i + 1);
                const QString key = escaped
                                        ? QJsonDocument::fromJson('[' + token + ']').array().at(0).toString()
                                        : QString::fromUtf8(token.mid(1, token.size() - 2));
                if (levels.back().keys.contains(key))
                    return QStringLiteral("O campo %1 aparece mais de uma vez no corpo da requisição.").arg(key);
                levels.back().keys.insert(key);
                levels.back().expectingKey = false;
            }
            i = end;
        } else if (c == '{') {
            levels.push_back({true, true, {}});
        } else if (c == '[') {
            levels.push_back({false, false, {}});
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().isObject) {
            levels.back().expectingKey = true;
        }
    }
    return {};
}
