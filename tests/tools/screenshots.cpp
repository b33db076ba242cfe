/*
 * Starts the reference server, opens the client window on it at its initial size, and saves PNG
 * pictures into the folder given first. Any further arguments limit the pictures to screens named
 * in their file-name form. The sign-in screen is saved in both themes before anyone signs in. Then
 * each page is opened through its menu entry, its shortcut or the page host, in light and then
 * dark. The new-order page is filled by fillOrder and its popups shot by orderControls, and the
 * settings page's second tab and a pair of toasts get extra pictures. All waiting is by fixed
 * pauses through settle.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/Toaster.h"
#include "components/CustomSelect.h"
#include "components/DatePickerField.h"
#include "pages/configuracoes/ConfiguracoesPage.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/DraftPromptDialog.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/NovoPedidoPage.h"
#include "pages/pedidos/PedidosPage.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QPainter>

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

// Signs in to the demo company and saves one picture of each screen, light
// and dark, at the window's first size: <folder>/<theme>-<nn>-<screen>.png.
// The sign-in screen comes first, as it looks before anyone signs in.
namespace {

// Lets answers arrive and the screen settle; this is a tool, not a test.
void settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop in 50 ms steps until the time has passed, so network answers and
    // repaints are handled meanwhile.
    while (clock.elapsed() < milliseconds)
        QTest::qWait(50);
}

QString fileName(const QString &page)
{
    QString name = page.toLower();
    // Decomposition splits each accented letter into a base letter and a mark. Only ASCII letters
    // and digits are kept, and spaces become hyphens, so "Painel de Produção" gives
    // "painel-de-producao".
    const QString plain = name.normalized(QString::NormalizationForm_D);
    name.clear();
    for (const QChar c : plain) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
        else if (c.isSpace())
            name += u'-';
    }
    return name;
}

// The first demo customer, two pieces in the cart and the product search
// open on what a clerk would type.
void fillOrder(FrameFixture &fixture)
{
    auto *page = fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage"));
    if (!page)
        return;
    // The order typed before is offered back, once the screen has looked for it: take it.
    const auto shownPrompt = [page]() -> DraftPromptDialog * {
        for (DraftPromptDialog *prompt : page->findChildren<DraftPromptDialog *>()) {
            if (prompt->isVisible())
                return prompt;
        }
        return nullptr;
    };
    (void)QTest::qWaitFor([&shownPrompt] { return shownPrompt() != nullptr; }, 2000);
    if (DraftPromptDialog *prompt = shownPrompt()) {
        prompt->accept();
        settle(800);
    }
    // Only an empty cart is filled, so an order taken back from the prompt is left as it was.
    if (page->form().cart().rowCount() == 0) {
        page->pickCliente(1);
        settle(1500);
        // Two searches, each confirmed with Return, to put the two pieces in the cart.
        for (const char *typed : {"camisa", "cal"}) {
            QLineEdit *search = page->cartView()->searchField();
            search->setFocus();
            search->selectAll();
            QTest::keyClick(search, Qt::Key_Backspace);
            QTest::keyClicks(search, QString::fromUtf8(typed));
            settle(600);
            QTest::keyClick(search, Qt::Key_Return);
            settle(600);
        }
    }
    // Leaves "a" typed in the search so the picture shows the search open on its results.
    QLineEdit *search = page->cartView()->searchField();
    search->setFocus();
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, QStringLiteral("a"));
    settle(800);
}

// The first cart card's service list open, then the delivery date's calendar.
template<typename Save>
void orderControls(FrameFixture &fixture, const QString &prefix, Save save)
{
    auto *page = fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage"));
    if (!page || page->cartView()->cardCount() == 0)
        return;
    // Escape closes the product search that fillOrder left open before the card's controls are
    // used.
    QTest::keyClick(page->cartView()->searchField(), Qt::Key_Escape);
    settle(300);
    CartLineCard *card = page->cartView()->card(0);
    if (auto *servico = card->findChild<CustomSelect *>()) {
        // Scrolls the card into view with a 120 px vertical margin, so its open list falls inside
        // the picture.
        if (auto *scroll = page->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(card, 0, 120);
        settle(300);
        servico->open();
        settle(300);
        save(prefix + QStringLiteral("-servico"));
        servico->close();
    }
    if (DatePickerField *prazo = page->prazoField()) {
        prazo->open();
        settle(300);
        save(prefix + QStringLiteral("-prazo"));
        if (prazo->calendar())
            prazo->calendar()->parentWidget()->close();
    }
    settle(200);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: spinwell-screenshots <folder> [screen...]\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    // The result of mkpath is not checked. A folder that cannot be made shows up as a "could not
    // write" line for each picture.
    QDir().mkpath(folder);
    const QStringList only = arguments.mid(2);

    ReferenceServer server;
    // When the server did not start, its own output is printed to tell why.
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.output()));
        return 1;
    }
    FrameFixture fixture(server.baseUrl());
    fixture.window().resize(MainWindow::kInitialSize);
    // Each visible top-level window except the main one and tooltips is drawn at its offset from
    // the main window. Popups and dialogs appear where they stand, clipped to the window's
    // picture.
    const auto save = [&](const QString &name) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // The window with its open popups and dialogs laid over it where
        // they stand, as a screen would show them.
        QPixmap shot = fixture.window().grab();
        {
            QPainter painter(&shot);
            const QPoint origin = fixture.window().mapToGlobal(QPoint());
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top != &fixture.window() && top->isVisible() && !(top->windowType() == Qt::ToolTip))
                    painter.drawPixmap(top->mapToGlobal(QPoint()) - origin, top->grab());
            }
        }
        if (!shot.save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    const QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
    for (const QString &theme : themes) {
        fixture.services().themeStore.setDark(theme == u"dark");
        settle(200);
        // "login" works as a screen filter like the page names and selects these two pictures.
        if (only.isEmpty() || only.contains(QStringLiteral("login"))) {
            save(theme + QStringLiteral("-00-login"));
            // A refused sign-in: the answer shows and the form stays where it was.
            fixture.typeCredentials(ReferenceServer::company, QStringLiteral("admin"), QStringLiteral("senha-errada"));
            settle(1500);
            save(theme + QStringLiteral("-00-login-erro"));
        }
    }
    if (!fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    const QStringList pages{QStringLiteral("Dashboard"),        QStringLiteral("Usuários"),
                            QStringLiteral("Clientes"),         QStringLiteral("Novo Pedido"),
                            QStringLiteral("Pedidos"),          QStringLiteral("Produtos"),
                            QStringLiteral("Tabelas de Preço"), QStringLiteral("Painel de Produção"),
                            QStringLiteral("Conferência"),      QStringLiteral("Pagamentos"),
                            QStringLiteral("Configurações")};
    // Through the menu or its shortcut, as a user goes; any other screen directly.
    const auto open = [&fixture](const QString &page) {
        // The last menu button whose page property equals the title is used. A screen with no menu
        // entry goes through its shortcut or the page host.
        QPushButton *entry = nullptr;
        for (QPushButton *button : fixture.window().findChildren<QPushButton *>(QStringLiteral("menuEntry"))) {
            if (button->property("page").toString() == page)
                entry = button;
        }
        if (entry)
            entry->click();
        else if (page == u"Configurações")
            QTest::keyClick(fixture.shell(), Qt::Key_I, Qt::ControlModifier); // as the user menu says
        else
            fixture.shell()->pageHost().show(page);
    };
    for (const QString &theme : themes) {
        fixture.services().themeStore.setDark(theme == u"dark");
        // Screens are numbered i + 1, from 01 to 11 in this list; 00 is the sign-in screen and 12
        // the toasts.
        for (int i = 0; i < pages.size(); ++i) {
            const QString name = fileName(pages.at(i));
            if (!only.isEmpty() && !only.contains(name))
                continue;
            open(pages.at(i));
            settle(1500);
            if (pages.at(i) == u"Novo Pedido")
                fillOrder(fixture);
            // Example: dark theme, index 4, "Pedidos" gives dark-05-pedidos.
            const QString shot = QStringLiteral("%1-%2-%3").arg(theme).arg(i + 1, 2, 10, QLatin1Char('0')).arg(name);
            save(shot);
            if (pages.at(i) == u"Novo Pedido")
                orderControls(fixture, shot, save);
            // Settings also gets a picture of its second tab as -perfil. Switching back to the
            // first tab makes the next theme start from it.
            if (auto *settings = fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage"));
                settings && pages.at(i) == u"Configurações") {
                settings->tabs()->setCurrentIndex(1);
                settle(500);
                save(shot + QStringLiteral("-perfil"));
                settings->tabs()->setCurrentIndex(0);
            }
        }
        // Two toasts at once over the orders.
        if (!only.isEmpty() && !only.contains(QStringLiteral("toasts")))
            continue;
        open(QStringLiteral("Pedidos"));
        settle(500);
        if (auto *pedidos = fixture.find<PedidosPage>(QStringLiteral("pedidosPage"))) {
            Toaster &toaster = pedidos->toaster();
            // error and success return the toasts' ids, which removeToast takes. Removing both
            // keeps them out of the next theme's pictures.
            const QString failed = toaster.error(QStringLiteral("Erro ao carregar pedidos: o servidor não respondeu"));
            const QString saved = toaster.success(QStringLiteral("Pedido salvo com sucesso"));
            settle(200);
            save(theme + QStringLiteral("-12-toasts"));
            toaster.removeToast(failed);
            toaster.removeToast(saved);
        }
    }
    return 0;
}
