/*
 * Drives EtiquetasPedidoModal over a real signed-in window against a ReferenceServer. initTestCase
 * starts the server once and, as admin, seeds one order with three products. init signs a fresh
 * FrameFixture in as "balcao" for each test, and cleanup deletes the dialog before the fixture.
 * open builds the dialog, replaces its scheduler so delays run at once except the 3000 ms one,
 * which is parked in m_later, and waits for loaded. Tests read the dialog through labelTexts and
 * through child widgets found by object name.
 */
#include "ApiFixture.h"
#include "FrameFixture.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

// The labels dialog on an order of the reference server: what it says, the
// size chosen, and each outcome of printing.
class TestEtiquetasPedidoModal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void previewAndSizes();
    void printing_data();
    void printing();
    void unreadableOrderHasNothingToPrint();

private:
    EtiquetasPedidoModal *open(int rol);
    QStringList labelTexts() const;

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
    EtiquetasPedidoModal *m_dialog = nullptr;
    // Order number seeded once in initTestCase and shared by every test.
    int m_rol = 0;
    // Holds the callback of the 3000 ms delay. It is only set when the dialog schedules exactly
    // that delay, and the test fires it by hand.
    std::function<void()> m_later;
};

void TestEtiquetasPedidoModal::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // Three product amounts give three labels. create is expected to return a positive order
    // number on success.
    m_rol = OrderSeed(api).create({Money::fromCents(1000), Money::fromCents(2000), Money::fromCents(3000)});
    QVERIFY(m_rol > 0);
}

void TestEtiquetasPedidoModal::init()
{
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(m_fixture->signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
}

void TestEtiquetasPedidoModal::cleanup()
{
    // The dialog is a child of the fixture's window, so it is deleted and nulled before the
    // fixture resets and takes the window with it.
    delete m_dialog;
    m_dialog = nullptr;
    m_fixture.reset();
}

EtiquetasPedidoModal *TestEtiquetasPedidoModal::open(int rol)
{
    ClientServices &services = m_fixture->services();
    m_dialog = new EtiquetasPedidoModal(services.pedidos, services.theme, &m_fixture->window());
    // The pause before printing passes at once; the message's 3 s wait for the test.
    m_dialog->setScheduler([this](int delayMs, QObject *, std::function<void()> callback) {
        // Only the 3000 ms delay is kept for later; any other delay runs synchronously, so
        // printing finishes inside the click.
        if (delayMs == 3000)
            m_later = std::move(callback);
        else
            callback();
    });
    // The spy exists before openForRol so a loaded emitted during the call is still caught. open
    // returns nullptr after 10 s without loaded, which makes QVERIFY(open(...)) fail.
    QSignalSpy loaded(m_dialog, &EtiquetasPedidoModal::loaded);
    m_dialog->openForRol(rol);
    return loaded.wait(10000) ? m_dialog : nullptr;
}

QStringList TestEtiquetasPedidoModal::labelTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_dialog->findChildren<QLabel *>())
        if (label->isVisibleTo(m_dialog) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

void TestEtiquetasPedidoModal::previewAndSizes()
{
    QVERIFY(open(m_rol));
    // The seeded order yields "3 etiquetas", and the default size shown is 60x30mm.
    QVERIFY(labelTexts().contains(QStringLiteral("ROL #%1 - 3 etiquetas").arg(m_rol)));
    QVERIFY(labelTexts().contains(QStringLiteral("3 etiquetas • Tamanho: 60x30mm")));
    QCOMPARE(m_dialog->etiquetas().first().codigoBarras(), QStringLiteral("%1-01").arg(m_rol));

    auto *settings = m_dialog->findChild<QToolButton *>(QStringLiteral("etiquetasSettings"));
    // The settings button reveals the etiquetasSizes panel, where the size button is found by its
    // visible text.
    QTest::mouseClick(settings, Qt::LeftButton);
    auto *sizes = m_dialog->findChild<QWidget *>(QStringLiteral("etiquetasSizes"));
    QVERIFY(sizes->isVisible());
    QAbstractButton *small = nullptr;
    for (QAbstractButton *button : sizes->findChildren<QAbstractButton *>())
        if (button->text() == u"Pequena (50x25mm)")
            small = button;
    QVERIFY(small);
    QTest::mouseClick(small, Qt::LeftButton);
    QVERIFY(labelTexts().contains(QStringLiteral("3 etiquetas • Tamanho: 50x25mm")));

    // Closing folds the settings and forgets the order; the size stays chosen.
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_dialog->etiquetas().isEmpty());
    // The spy is made before reopening, as in open.
    QSignalSpy loaded(m_dialog, &EtiquetasPedidoModal::loaded);
    m_dialog->openForRol(m_rol);
    QVERIFY(loaded.wait(10000));
    // Reopening shows the settings folded again, yet formato still holds the small size picked
    // before closing.
    QVERIFY(!sizes->isVisible());
    QCOMPARE(m_dialog->formato().descricao, QStringLiteral("50x25mm"));

    // Opened again, a press on the dimmed window around it closes it as well.
    QTest::mouseClick(m_fixture->window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
    // Flushes posted events so a close queued by the press has run before the checks.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_dialog->etiquetas().isEmpty());
}

void TestEtiquetasPedidoModal::printing_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    using S = EtiquetasPedidoModal::PrintState;
    // Writing to a file in the existing temporary directory succeeds and shows the success
    // message.
    QTest::newRow("printed") << "pdf" << int(S::Success) << "Enviado para impressão!";
    // The destination returns false, as a cancelled print dialog does, so the state stays Idle and
    // no status is shown.
    QTest::newRow("print dialog cancelled") << "cancel" << int(S::Idle) << "";
    // The PDF goes into a "missing" subdirectory that is never created, so writing fails and the
    // error message appears.
    QTest::newRow("printer fails") << "broken" << int(S::Error) << "Erro ao imprimir. Tente novamente.";
}

void TestEtiquetasPedidoModal::printing()
{
    QFETCH(QString, destination);
    QFETCH(int, state);
    QFETCH(QString, message);

    QVERIFY(open(m_rol));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    if (destination == u"pdf")
        m_dialog->setDestination(PrintDestinations::pdfFile(pdf));
    else if (destination == u"cancel")
        m_dialog->setDestination([](QPrinter &, QWidget *) { return false; });
    else
        m_dialog->setDestination(PrintDestinations::pdfFile(dir.filePath(QStringLiteral("missing/etiquetas.pdf"))));

    QTest::mouseClick(m_dialog->findChild<QAbstractButton *>(QStringLiteral("printLabels")), Qt::LeftButton);
    // Checked right after the click: because the scheduler ran the pre-print pause at once,
    // printing has already ended.
    QCOMPARE(int(m_dialog->printState()), state);
    auto *status = m_dialog->findChild<QLabel *>(QStringLiteral("printStatus"));
    // A hidden status label counts as an empty message, which matches the cancel row.
    QCOMPARE(status->isVisibleTo(m_dialog) ? status->text() : QString(), message);
    if (destination == u"pdf") {
        QProcess info;
        // Needs poppler's pdfinfo on PATH; three pages means one per label.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));
        QVERIFY(m_later);
        // Firing the parked 3 s callback returns the dialog to Idle and hides the status.
        m_later();
        QCOMPARE(m_dialog->printState(), EtiquetasPedidoModal::PrintState::Idle);
        QVERIFY(!status->isVisibleTo(m_dialog));
    }
}

void TestEtiquetasPedidoModal::unreadableOrderHasNothingToPrint()
{
    // An order number not seeded on the server still ends in loaded. The dialog shows both texts,
    // and the print button stays hidden.
    QVERIFY(open(987654));
    QVERIFY(labelTexts().contains(QStringLiteral("Carregando...")));
    QVERIFY(labelTexts().contains(QStringLiteral("Nenhum produto encontrado")));
    QVERIFY(!m_dialog->findChild<QAbstractButton *>(QStringLiteral("printLabels"))->isVisibleTo(m_dialog));
}

QTEST_MAIN(TestEtiquetasPedidoModal)
#include "tst_etiquetaspedidomodal.moc"
