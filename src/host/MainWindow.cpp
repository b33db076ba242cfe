#include "host/MainWindow.h"

#include "host/AppIdentity.h"
#include "platform/AppResources.h"
#include "host/EditCommands.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>

// Builds the single main window with title, icon, size limits and three menus, and swaps the
// interface shown in it. The edit menu sends its shortcuts to whichever widget has the focus
// through EditCommands, so it works for any text field without knowing the screens. Menu roles let
// macOS move About and Quit into its own application menu.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(AppIdentity::windowTitle);
    setWindowIcon(AppResources::windowIcon());
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);

    createApplicationMenu();
    createEditMenu();
    createWindowMenu();
}

void MainWindow::setContent(QWidget *content)
{
    // Deleted on a later turn of the event loop, so code of the old frame still running when this
    // is called is not cut short.
    if (QWidget *previous = takeCentralWidget())
        previous->deleteLater();
    setCentralWidget(content);
}

void MainWindow::createApplicationMenu()
{
    QMenu *menu = menuBar()->addMenu(AppIdentity::productName);
    QAction *about = menu->addAction(tr("Sobre o SpinWell"), this, &MainWindow::showAbout);
    about->setMenuRole(QAction::AboutRole);
    // On macOS the platform adds hide, hide others and show all to this menu
    // itself; other desktops have no such commands.
    menu->addSeparator();
    // Quit closes every window instead of exiting directly, so each window's own close handling
    // still runs.
    QAction *quit = menu->addAction(tr("Sair"), QKeySequence::Quit, qApp, &QApplication::closeAllWindows);
    quit->setMenuRole(QAction::QuitRole);
}

void MainWindow::createEditMenu()
{
    using EditCommands::Command;
    QMenu *menu = menuBar()->addMenu(tr("Editar"));
    const auto add = [this, menu](const QString &text, QKeySequence::StandardKey key, Command command) {
        menu->addAction(text, key, this, [command] { EditCommands::perform(QApplication::focusWidget(), command); });
    };
    add(tr("Desfazer"), QKeySequence::Undo, Command::Undo);
    add(tr("Refazer"), QKeySequence::Redo, Command::Redo);
    menu->addSeparator();
    add(tr("Recortar"), QKeySequence::Cut, Command::Cut);
    add(tr("Copiar"), QKeySequence::Copy, Command::Copy);
    add(tr("Colar"), QKeySequence::Paste, Command::Paste);
    add(tr("Selecionar tudo"), QKeySequence::SelectAll, Command::SelectAll);
}

void MainWindow::createWindowMenu()
{
    QMenu *menu = menuBar()->addMenu(tr("Janela"));
    // The shortcut text passes through tr, so a translation can change it; on macOS Qt maps Ctrl
    // to Command.
    menu->addAction(tr("Minimizar"), QKeySequence(tr("Ctrl+M")), this, &QWidget::showMinimized);
    menu->addAction(tr("Zoom"), this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    menu->addSeparator();
    menu->addAction(tr("Fechar"), QKeySequence::Close, this, &QWidget::close);
}

void MainWindow::showAbout()
{
    // Open, not run: a forced sign-out meanwhile must not find a loop of its own.
    auto *about = new QMessageBox(QMessageBox::NoIcon, tr("Sobre o SpinWell"),
                                  tr("<b>%1</b> %2<br>Sistema de Gestão de Lavanderia")
                                      .arg(AppIdentity::productName, AppIdentity::version()),
                                  QMessageBox::Ok, this);
    about->setTextFormat(Qt::RichText);
    about->setIconPixmap(windowIcon().pixmap(64, 64));
    // Deletes itself once closed, as nothing else keeps the pointer.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}
