#include "FuzzEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace Fuzz {
void quietMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
} // namespace Fuzz

// Feeds every file of the folders named on the command line (the target's
// seeds and the inputs that once failed) through the target's entry, under
// the sanitizers of the build: a crash, leak or undefined behaviour fails
// the test.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fuzz::quietMessages();
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        if (!folder.exists()) {
            std::fprintf(stderr, "no folder %s\n", argv[i]);
            return 1;
        }
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(file.fileName()));
            fuzzOne(reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return 0;
}
