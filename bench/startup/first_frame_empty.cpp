// The reference: an empty Qt window of the same size, built with the same flags.
#include "FirstFrameProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstFrameProbe::install();
    QWidget window;
    window.resize(1280, 800);
    window.show();
    return application.exec();
}
