#pragma once

#include "api/ApiEnvironment.h"

// Builds the application context and runs the window until it closes.
namespace Application {
// Exit status when the application context cannot be built.
constexpr int contextFailureStatus = 101;

int run(int argc, char **argv);
// The same program against another server than the one it was built for
// (the accessibility suite's reference server).
int run(int argc, char **argv, const ApiEnvironment &environment);
} // namespace Application
