#include "api/ApiEnvironment.h"
#include "host/Application.h"

#include <QString>
#include <cstdio>
#include <vector>

// The program itself, talking to the server given first on the command line
// instead of the one it was built for: what the accessibility suite
// (tests/a11y) starts and drives, as a screen reader user would.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: spinwell-at-host <server address> [Qt options]\n");
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    const int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return Application::run(count, arguments.data(),
                            {QStringLiteral("development"), address, 10000, address});
}
