// A second reference: the smallest window that draws text (one menu, one label),
// which pays for font loading as every real interface does.
#include "FirstFrameProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstFrameProbe::install();
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Menu"));
    window.setCentralWidget(new QLabel(QStringLiteral("Texto")));
    window.resize(1280, 800);
    window.show();
    return application.exec();
}
