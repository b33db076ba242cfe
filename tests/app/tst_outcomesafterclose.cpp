/*
 * Each row brings one kind of write up to the moment before it is sent, sends it, and then at once
 * removes the screen that made it in one of four ways. It then checks how the outcome is told. All
 * rows share one reference server and one seeded customer and product, made once in initTestCase.
 * Each row signs in a FrameFixture of its own. prepare returns the send action and stores any
 * dialog in a guarded pointer, so goAway can close it. The test counts the non-info notifications
 * that appear after the send: exactly one is expected, or, after signing out, none left in the
 * list.
 */
#include "ApiFixture.h"
#include "FrameFixture.h"
#include "OrderEntry.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "UserActions.h"
#include "app/PageHost.h"
#include "components/CustomSelect.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/EditorFrame.h"
#include "components/NotificationStore.h"
#include "components/RecordList.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "pages/clientes/SaldoDialog.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/NovoPedidoPage.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "pages/pedidos/PedidosPage.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"

#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

using UserActions::clickAction;
using UserActions::type;

// A write whose screen goes away while the server has it: the dialog is
// closed, the user leaves the screen, signs out, or the interface restarts.
// Whatever happens, nothing reads freed memory (the suite runs under
// AddressSanitizer) and the outcome is told exactly once.
class TestOutcomesAfterClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole table, so every row writes into the same database; nothing made by
    // one row is removed before the next.
    void initTestCase();
    void writeAnsweredAfterItsScreenWent_data();
    void writeAnsweredAfterItsScreenWent();

private:
    // Nine kinds of write. The data table stores them as int and the test casts them back, so the
    // private enum needs no metatype declaration for QFETCH.
    enum class Writer { Order, CashPayment, CardPayment, DetailsSave, Photo, Product, PriceTable, User, TopUp };
    // The four ways the screen goes away, applied right after the send in goAway.
    enum class Way { CloseDialog, LeaveScreen, SignOut, Restart };

    // Brings the writer to the moment before its request; returns the
    // button or call that sends it.
    std::function<void()> prepare(FrameFixture &fixture, Writer writer, QPointer<QWidget> &dialog);
    // Gets the dialog as a raw pointer from a QPointer, so a dialog already deleted arrives as
    // null.
    static void goAway(FrameFixture &fixture, Way way, QWidget *dialog);
    // The list screen's records once its first page is shown.
    static RecordList *openList(FrameFixture &fixture, const QString &page, const QString &name);

    // Started once in initTestCase and kept for every row.
    std::unique_ptr<ReferenceServer> m_server;
    // A signed-in API session outside any frame. It seeds the customer and product, and in
    // DetailsSave it creates the order straight on the server.
    std::unique_ptr<ApiFixture> m_api;
    int m_codCliente = 0;
    int m_codProduto = 0;
    // Holds the small PNG that the photo writer uploads. The file goes away with the test object.
    QTemporaryDir m_files;
};

void TestOutcomesAfterClose::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    OrderSeed seed(*m_api);
    m_codCliente = seed.codCliente;
    m_codProduto = seed.codProduto;
    QVERIFY(m_codCliente > 0 && m_codProduto > 0);
    // A 16×16 solid image is enough, because the photo writer only needs a readable image file to
    // upload.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_files.filePath(QStringLiteral("peca.png"))));
}

void TestOutcomesAfterClose::writeAnsweredAfterItsScreenWent_data()
{
    // Stored as ints to match the casts in the test body and in the data loop.
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("way");
    const QList<std::pair<Writer, const char *>> writers{{Writer::Order, "order"},
                                                         {Writer::CashPayment, "cash payment"},
                                                         {Writer::CardPayment, "card payment"},
                                                         {Writer::DetailsSave, "details save"},
                                                         {Writer::Photo, "piece photo"},
                                                         {Writer::Product, "new product"},
                                                         {Writer::PriceTable, "new price table"},
                                                         {Writer::User, "new user"},
                                                         {Writer::TopUp, "credit top-up"}};
    const QList<std::pair<Way, const char *>> ways{{Way::CloseDialog, "dialog closed"},
                                                   {Way::LeaveScreen, "screen left"},
                                                   {Way::SignOut, "signed out"},
                                                   {Way::Restart, "restarted"}};
    // Nine writers times four ways gives 36 rows, and the skip below drops 2, leaving 34. Names
    // read, for example, "card payment, signed out".
    for (const auto &[writer, writerName] : writers) {
        for (const auto &[way, wayName] : ways) {
            // The order and the photo are written by the screen itself.
            if (way == Way::CloseDialog && (writer == Writer::Order || writer == Writer::Photo))
                continue;
            // qPrintable's buffer only has to live through newRow, which copies the name.
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(writerName), QLatin1String(wayName))))
                << int(writer) << int(way);
        }
    }
}

// Every branch returns an empty function when a wait times out or a widget is missing; the
// caller's QVERIFY(send) turns that into a failure. dialog is set only where a dialog exists
// (payments, details, editors and top-up). For Order and Photo it stays null, and those writers
// have no CloseDialog rows.
std::function<void()> TestOutcomesAfterClose::prepare(FrameFixture &fixture, Writer writer, QPointer<QWidget> &dialog)
{
    switch (writer) {
    case Writer::Order: {
        NovoPedidoPage *page = openOrderEntry(fixture, m_codCliente, m_codProduto);
        if (!page)
            return {};
        return [page] { QTest::mouseClick(page->saveButton(), Qt::LeftButton); };
    }
    case Writer::Photo: {
        NovoPedidoPage *page = openOrderEntry(fixture, m_codCliente, m_codProduto);
        if (!page)
            return {};
        // The photo goes to the first cart line that openOrderEntry put in. The id and path are
        // captured by value because the lambda runs after this function returns.
        const QString line = page->form().cart().line(0).id;
        const QString path = m_files.filePath(QStringLiteral("peca.png"));
        return [page, line, path] { page->attachPhoto(line, path); };
    }
    case Writer::CashPayment:
    case Writer::CardPayment: {
        NovoPedidoPage *page = openOrderEntry(fixture, m_codCliente, m_codProduto);
        if (!page)
            return {};
        // A payment needs a registered order, so the order is saved first. Only then is the charge
        // modal opened from the registered dialog's "cobrarCliente" button.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([page] { return page->registeredDialog() != nullptr; }, 10000))
            return {};
        QTest::mouseClick(page->registeredDialog()->findChild<QPushButton *>(QStringLiteral("cobrarCliente")),
                          Qt::LeftButton);
        auto *modal = fixture.window().findChild<CobrancaModal *>();
        if (!modal || !QTest::qWaitFor([modal] { return !modal->flow().isLoading(); }, 10000))
            return {};
        dialog = modal;
        const bool cash = writer == Writer::CashPayment;
        modal->flow().chooseMethod(cash ? FormaPagamento::Dinheiro : FormaPagamento::Credito);
        // Only card payments then need a brand; both methods are sent through confirmManual.
        modal->flow().continueWithMethod();
        if (!cash)
            modal->flow().setBrand(QStringLiteral("VISA"));
        return [modal] { modal->flow().confirmManual(); };
    }
    case Writer::DetailsSave: {
        // One line of 2500 cents, created through the API, so the details dialog opens an order
        // this frame never saw.
        const int rol = OrderSeed(*m_api).create({Money::fromCents(2500)});
        fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
        if (!QTest::qWaitFor([&] { return fixture.find<PedidosPage>(QStringLiteral("pedidosPage")) != nullptr; }))
            return {};
        auto *page = fixture.find<PedidosPage>(QStringLiteral("pedidosPage"));
        PedidoDetailsDialog *details = page->openDetails(QJsonObject{{QStringLiteral("rol"), rol}});
        if (!details || !QTest::qWaitFor([details] { return details->form().pedido() && !details->form().isLoading(); },
                                         10000))
            return {};
        dialog = details;
        // The payment alone: the hand-out chosen at opening is un-chosen.
        details->form().setNovoStatus({});
        details->form().setNovaSituacaoPagamento(QStringLiteral("C"));
        return [details] { details->form().save(); };
    }
    case Writer::Product:
    case Writer::PriceTable:
    case Writer::User: {
        // Per writer, the page title the page host shows and the object name of that page's
        // widget.
        static const QMap<Writer, std::pair<QString, QString>> screens{
            {Writer::Product, {QStringLiteral("Produtos"), QStringLiteral("produtosPage")}},
            {Writer::PriceTable, {QStringLiteral("Tabelas de Preço"), QStringLiteral("tabelasPrecoPage")}},
            {Writer::User, {QStringLiteral("Usuários"), QStringLiteral("usuariosPage")}}};
        RecordList *records = openList(fixture, screens[writer].first, screens[writer].second);
        if (!records)
            return {};
        // An empty record opens the editor for a new entry.
        records->openEditor({});
        auto *editor = fixture.window().findChild<EditorFrame *>();
        if (!editor)
            return {};
        dialog = editor;
        // Static, so the count goes on across rows and every editor row gets a distinct name. For
        // example, when the counter stands at 2, the name ends in " 3" and a user row's username
        // is "fechada3".
        static int made = 0;
        const QString name = QStringLiteral("Salvo com a tela fechada %1").arg(++made);
        if (writer == Writer::Product) {
            type(editor, QStringLiteral("desProduto"), name);
            type(editor, QStringLiteral("precoPadrao"), QStringLiteral("12,50"));
        } else if (writer == Writer::PriceTable) {
            type(editor, QStringLiteral("desTabelacao"), name);
            // The cast relies on the editor found being the price-table dialog, which holds for
            // the PriceTable writer.
            qobject_cast<TabelaPrecoEditorDialog *>(editor)->form().setTipo(QStringLiteral("A"));
        } else {
            const QString username = QStringLiteral("fechada%1").arg(made);
            type(editor, QStringLiteral("nome"), name);
            type(editor, QStringLiteral("email"), username + QStringLiteral("@lavanderia.com.br"));
            type(editor, QStringLiteral("username"), username);
            type(editor, QStringLiteral("password"), QStringLiteral("senha-teste"));
        }
        return [editor] { QTest::mouseClick(editor->saveButton(), Qt::LeftButton); };
    }
    case Writer::TopUp: {
        RecordList *records = openList(fixture, QStringLiteral("Clientes"), QStringLiteral("clientesPage"));
        if (!records)
            return {};
        // Opens the "saldo" action on the first customer row. openList has already waited for at
        // least one row.
        clickAction(records->grid(), 0, QStringLiteral("saldo"));
        auto *topUp = fixture.window().findChild<SaldoDialog *>();
        if (!topUp)
            return {};
        dialog = topUp;
        type(topUp, QStringLiteral("valor"), QStringLiteral("30"));
        topUp->form().setMethod(SaldoForm::Method::Dinheiro);
        return [topUp] {
            QTest::mouseClick(topUp->findChild<QPushButton *>(QStringLiteral("confirmSaldo")), Qt::LeftButton);
        };
    }
    }
    return {};
}

// Returns null when the page does not appear within qWaitFor's default 5 s, or when no row is
// listed within 10 s.
RecordList *TestOutcomesAfterClose::openList(FrameFixture &fixture, const QString &page, const QString &name)
{
    fixture.shell()->pageHost().show(page);
    if (!QTest::qWaitFor([&] { return fixture.find<QWidget>(name) != nullptr; }))
        return nullptr;
    auto *records = fixture.find<QWidget>(name)->findChild<RecordList *>();
    const bool listed =
        records && QTest::qWaitFor([records] { return records->grid()->model()->rowCount() > 0; }, 10000);
    return listed ? records : nullptr;
}

// CloseDialog rejects only a QDialog; a null or non-dialog widget is left alone. LeaveScreen
// switches the page host to Clientes, SignOut logs out through the auth service, and Restart
// restarts the hosted interface inside the same fixture.
void TestOutcomesAfterClose::goAway(FrameFixture &fixture, Way way, QWidget *dialog)
{
    switch (way) {
    case Way::CloseDialog:
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->reject();
        break;
    case Way::LeaveScreen:
        fixture.shell()->pageHost().show(QStringLiteral("Clientes"));
        break;
    case Way::SignOut:
        fixture.services().auth.logout();
        break;
    case Way::Restart:
        fixture.host().restart();
        break;
    }
}

// Each row has a fresh fixture and sign-in, so notifications and local storage start empty of
// earlier rows' outcomes.
void TestOutcomesAfterClose::writeAnsweredAfterItsScreenWent()
{
    QFETCH(int, writer);
    QFETCH(int, way);
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QPointer<QWidget> dialog;
    const std::function<void()> send = prepare(fixture, Writer(writer), dialog);
    QVERIFY(send);

    // Every message told from here on, whether the window still shows it or
    // it only reaches the notification list.
    QList<Notification> told;
    // Ids already present are marked as seen first, so notifications from signing in and preparing
    // are not counted.
    NotificationStore &notifications = fixture.services().notifications;
    QSet<QString> seen;
    for (const Notification &before : notifications.notifications())
        seen.insert(before.id);
    // Every change rescans the whole list and picks out only the ids not seen before. A
    // notification is therefore counted once, however often the list changes afterwards.
    QObject::connect(&notifications, &NotificationStore::changed, &notifications, [&] {
        for (const Notification &entry : notifications.notifications()) {
            if (!seen.contains(entry.id)) {
                seen.insert(entry.id);
                // "Enviando imagem..." and the like say it is under way, not how it ended.
                if (entry.type != QLatin1String("info"))
                    told.append(entry);
            }
        }
    });

    // No events are processed between sending and going away, so the request is still out when the
    // screen disappears.
    send();
    goAway(fixture, Way(way), dialog);
    // This branch returns early, so the checks below apply only to the other three ways.
    if (Way(way) == Way::SignOut) {
        // The outcome belongs to the user who left: once every request has
        // ended, the next user's notification list holds none of it.
        QVERIFY(drainRequests(fixture.transport()));
        // Lets queued deliveries from the ended requests run before the list is read.
        QCoreApplication::processEvents();
        const QList<Notification> &left = notifications.notifications();
        QVERIFY2(left.isEmpty(), qPrintable(left.isEmpty() ? QString() : left.constFirst().message));
        return;
    }
    // Waits up to 10 s for the first telling; the 300 ms after it catches a duplicate.
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 10000);
    // Time for a second telling, if there were one.
    QTest::qWait(300);
    // Used as the failure message: every told entry as "type: message", one per line.
    QStringList lines;
    for (const Notification &entry : std::as_const(told))
        lines << entry.type + QStringLiteral(": ") + entry.message;
    // Exactly one telling, whether it reports success or an error.
    QVERIFY2(told.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
    // Signing out races the write to the server, which may refuse it then; a
    // photo whose order is gone has nowhere to go. Otherwise it was saved.
    const bool succeeded = told.first().type == QLatin1String("success");
    // Worked cases: "order, screen left" gives true, so the save must succeed; "piece photo,
    // restarted" gives false, so either outcome passes.
    const bool mustSucceed = Way(way) != Way::SignOut &&
                             !(Writer(writer) == Writer::Photo && Way(way) != Way::CloseDialog);
    if (mustSucceed)
        QVERIFY2(succeeded, qPrintable(lines.join(QLatin1Char('\n'))));
    // An order saved with its screen gone leaves no unfinished copy to offer again.
    if (Writer(writer) == Writer::Order && succeeded) {
        // Scans every stored key for the draft keeper's local key prefix.
        for (const QString &key : fixture.storage().keys())
            QVERIFY2(!key.startsWith(PedidoDraftKeeper::kLocalKey), qPrintable(key));
    }
}

QTEST_MAIN(TestOutcomesAfterClose)
#include "tst_outcomesafterclose.moc"
