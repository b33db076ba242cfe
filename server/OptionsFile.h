#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// The options of spinwell-server kept in a file (--config), as a system
// service reads them: one "name = value" a line, the name being that of the
// long option ("port = 5013"), a switch taking yes or no ("demo = no");
// blank lines and lines starting with # are skipped. The value is the rest of
// the line without its surrounding spaces, never quoted. A repeatable option
// (trusted-proxy) is written once per value.
//
// The file becomes command-line arguments set before the real ones, so the
// one parser checks both alike and an option given on the command line wins.
class OptionsFile
{
public:
    // The arguments for text, knowing the options the server takes; false,
    // and the fault with its line number in *error, when a line is not one
    // of them.
    static bool toArguments(const QString &text, const QList<QCommandLineOption> &known,
                            QStringList *arguments, QString *error);
    // The same for the file at path; also false when it cannot be read.
    static bool read(const QString &path, const QList<QCommandLineOption> &known, QStringList *arguments,
                     QString *error);
};
