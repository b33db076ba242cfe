#pragma once

// Builds the application context and runs the window until it closes.
namespace Application {
// Exit status when the application context cannot be built.
constexpr int contextFailureStatus = 101;

int run(int argc, char **argv);
} // namespace Application
