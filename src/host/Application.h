#pragma once

#include <QString>

#include <memory>

class AppContext;
class QApplication;
class MainWindow;

// Builds the application context and runs the window until it closes.
namespace Application {
// Exit status when the application context cannot be built.
constexpr int contextFailureStatus = 101;

int run(int argc, char **argv);

void applyStylesheet(QApplication &application);
// The window with the interface, ready to show.
std::unique_ptr<MainWindow> createMainWindow(AppContext &context);
} // namespace Application
