#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/Toaster.h"
#include "pages/pedidos/PedidosPage.h"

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
    while (clock.elapsed() < milliseconds)
        QTest::qWait(50);
}

QString fileName(const QString &page)
{
    QString name = page.toLower();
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
    QDir().mkpath(folder);
    const QStringList only = arguments.mid(2);

    ReferenceServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.output()));
        return 1;
    }
    FrameFixture fixture(server.baseUrl());
    fixture.window().resize(MainWindow::kInitialSize);
    const auto save = [&](const QString &name) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!fixture.window().grab().save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    };
    const QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
    for (const QString &theme : themes) {
        fixture.services().themeStore.setDark(theme == u"dark");
        settle(200);
        if (only.isEmpty() || only.contains(QStringLiteral("login")))
            save(theme + QStringLiteral("-00-login"));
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
    // Through the menu, as a user goes; a screen out of the menu directly.
    const auto open = [&fixture](const QString &page) {
        QPushButton *entry = nullptr;
        for (QPushButton *button : fixture.window().findChildren<QPushButton *>(QStringLiteral("menuEntry"))) {
            if (button->property("page").toString() == page)
                entry = button;
        }
        if (entry)
            entry->click();
        else
            fixture.shell()->pageHost().show(page);
    };
    for (const QString &theme : themes) {
        fixture.services().themeStore.setDark(theme == u"dark");
        for (int i = 0; i < pages.size(); ++i) {
            const QString name = fileName(pages.at(i));
            if (!only.isEmpty() && !only.contains(name))
                continue;
            open(pages.at(i));
            settle(1500);
            save(QStringLiteral("%1-%2-%3").arg(theme).arg(i + 1, 2, 10, QLatin1Char('0')).arg(name));
        }
        // Two toasts at once over the orders.
        if (!only.isEmpty() && !only.contains(QStringLiteral("toasts")))
            continue;
        open(QStringLiteral("Pedidos"));
        settle(500);
        if (auto *pedidos = fixture.find<PedidosPage>(QStringLiteral("pedidosPage"))) {
            Toaster &toaster = pedidos->toaster();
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
