/*
 * Scans raw JSON bytes before parsing for what a tolerant parser would let through. It flags NUL
 * characters, unescaped control characters inside strings, lone UTF-16 surrogate escapes, and an
 * object key repeated at the same level. A stack of levels tracks nesting: an object level expects
 * a key after '{' and after each ',' and remembers the keys already seen. Grammar is left to the
 * parser, and the first problem's message is returned, or an empty string when there is none.
 */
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

// The code unit of the \u escape at json[at], or -1 when there is none.
int escapedUnit(const QByteArray &json, qsizetype at)
{
    if (at + 5 >= json.size() || json.at(at) != '\\' || json.at(at + 1) != 'u')
        return -1;
    int value = 0;
    for (int k = 2; k <= 5; ++k) {
        const int digit = hexValue(json.at(at + k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

const QString kNul = QStringLiteral("O corpo da requisição contém caracteres nulos.");
const QString kControl = QStringLiteral("O corpo da requisição contém caracteres de controle sem escape.");
const QString kHalfPair = QStringLiteral("O corpo da requisição contém um caractere Unicode incompleto.");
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
                if (const int unit = escapedUnit(json, end); unit >= 0) {
                    if (unit == 0)
                        return kNul;
                    if (isLowSurrogate(unit))
                        return kHalfPair;
                    if (isHighSurrogate(unit)) {
                        if (!isLowSurrogate(escapedUnit(json, end + 6)))
                            return kHalfPair;
                        end += 6;
                    }
                    escaped = true;
                    end += 5;
                } else if (s == '\0') {
                    return kNul;
                } else if (static_cast<unsigned char>(s) < 0x20) {
                    return kControl;
                } else if (s == '\\') {
                    escaped = true;
                    ++end;
                } else if (s == '"') {
                    break;
                }
            }
            // Only strings in key position are recorded; value strings pass unchecked.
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
            // Scanning resumes after the closing quote; an unterminated string runs to the end of
            // the buffer.
            i = end;
        } else if (c == '{') {
            levels.push_back({true, true, {}});
        } else if (c == '[') {
            levels.push_back({false, false, {}});
        } else if (c == '}' || c == ']') {
            // A closer with no open level is ignored.
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().isObject) {
            levels.back().expectingKey = true;
        }
    }
    return {};
}
