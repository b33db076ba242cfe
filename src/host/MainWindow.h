#pragma once

#include <QMainWindow>

// The program's one window: fixed title, size limits and the standard
// application, edit and window menus around the interface it shows.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize kInitialSize{1280, 800};
    static constexpr QSize kMinimumSize{1024, 700};

    explicit MainWindow(QWidget *parent = nullptr);

    // Shows the interface (the frame) in the window, replacing the previous one.
    void setContent(QWidget *content);

private:
    void createApplicationMenu();
    void createEditMenu();
    void createWindowMenu();
    void showAbout();
};
