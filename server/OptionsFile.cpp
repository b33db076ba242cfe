/*
 * Turns the text of an options file into long-option arguments for the command-line parser. Each
 * line is trimmed, skipped when blank or a comment, split at its first "=", and its name looked up
 * among the known options. A switch becomes a bare "--name" only when on, an option with a value
 * becomes one "--name=value" argument, and the first bad line stops the whole reading with a
 * message naming it. read() only loads the file as UTF-8 and hands the text to toArguments().
 */
#include "OptionsFile.h"

#include <QFile>

namespace {
// Returns a pointer into known, usable while that list lives; null when no option has the name.
const QCommandLineOption *find(const QList<QCommandLineOption> &known, const QString &name)
{
    for (const QCommandLineOption &option : known) {
        if (option.names().contains(name))
            return &option;
    }
    return nullptr;
}

// Switches accept the spellings people write in configuration files.
bool parseSwitch(const QString &value, bool *on)
{
    // Case is ignored, so "Yes", "TRUE" and "off" are accepted; anything else, the empty value
    // included, makes the caller report a fault.
    const QString word = value.toLower();
    if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("on")) {
        *on = true;
        return true;
    }
    if (word == QLatin1String("no") || word == QLatin1String("false") || word == QLatin1String("off")) {
        *on = false;
        return true;
    }
    return false;
}
} // namespace

bool OptionsFile::toArguments(const QString &text, const QList<QCommandLineOption> &known,
                              QStringList *arguments, QString *error)
{
    QStringList result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // index counts from zero, so the first line of the text is reported as 1.
        const auto fault = [&](const QString &what) {
            *error = QStringLiteral("line %1: %2").arg(index + 1).arg(what);
            return false;
        };
        // Only the first "=" splits: "db = a=b" gives the name "db" and the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || name.isEmpty())
            return fault(QStringLiteral("expected name = value, found \"%1\"").arg(line));
        const QString value = line.mid(equals + 1).trimmed();
        const QCommandLineOption *option = find(known, name);
        // Only long names: a file spelling "p = 1" would be hard to read.
        if (!option || name.size() < 2)
            return fault(QStringLiteral("unknown option \"%1\"").arg(name));
        if (option->valueName().isEmpty()) {
            bool on = false;
            if (!parseSwitch(value, &on))
                return fault(QStringLiteral("%1 takes yes or no, not \"%2\"").arg(name, value));
            // A switch set to no adds nothing, so it cannot undo the same switch given on the
            // command line.
            if (on)
                result << QStringLiteral("--") + name;
            continue;
        }
        if (value.isEmpty())
            return fault(QStringLiteral("%1 needs a value").arg(name));
        // One argument with "=": a value starting with "-" stays a value.
        result << QStringLiteral("--%1=%2").arg(name, value);
    }
    *arguments = result;
    return true;
}

bool OptionsFile::read(const QString &path, const QList<QCommandLineOption> &known, QStringList *arguments,
                       QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    return toArguments(QString::fromUtf8(file.readAll()), known, arguments, error);
}
