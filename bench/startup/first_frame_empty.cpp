// The reference: an empty Qt window of the same size, built with the same flags.
#include "FirstFrameProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    FirstFrameProbe probe(&window);
    window.show();
    return application.exec();
}
