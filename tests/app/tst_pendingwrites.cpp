/*
 * Tests the PendingWrites model and the header button, popover list and question dialog that show
 * the outbox's kept writes. No real server is used: a scripted HTTP peer answers. It reads
 * m_refuseOrders by reference, so setting that flag during a test changes how later order posts
 * are answered. Model tests build an Outbox directly on an HttpClient with a fake session. UI
 * tests sign a FrameFixture in to the same peer and replace its ask hook, so each question is
 * recorded and answered with m_answer. init and cleanup rebuild the peer, transport and client for
 * every test.
 */
#include "FakeSession.h"
#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "api/HttpClient.h"
#include "api/Outbox.h"
#include "app/PendingWrites.h"
#include "app/PendingWritesPanel.h"
#include "app/QuestionDialog.h"
#include "session/LoginScreen.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Peer = ScriptedHttpPeer;
using Status = PendingWrites::Status;

namespace {

// Paths the peer matches on; kSaldo is customer 7's balance endpoint.
const QString kClientes = QStringLiteral("/api/Clientes/v1");
const QString kPedidos = QStringLiteral("/api/Pedidos/v1");
const QString kSaldo = QStringLiteral("/api/Clientes/v1/7/saldo");

// A customer write, given as kind, path, body and summary. The peer answers every POST to
// kClientes with 422, so once flushed this write always ends refused.
Outbox::Write cliente()
{
    return {QStringLiteral("cliente"), kClientes, QJsonObject{{QStringLiteral("nome"), QStringLiteral("Maria")}},
            QStringLiteral("Cliente Maria Souza")};
}

// An order for the customer made by the write under after, or for customer 7.
Outbox::Write pedido(const QString &summary, const QByteArray &after = {})
{
    // With a key in after, the body carries codCliente 0 and the write names the field
    // "codCliente" next to that key. Without one, the body carries 7 and the field name is empty.
    return {QStringLiteral("pedido"),
            kPedidos,
            QJsonObject{{QStringLiteral("codCliente"), after.isEmpty() ? 7 : 0}},
            summary,
            after,
            after.isEmpty() ? QString() : QStringLiteral("codCliente"),
            true};
}

// Posts to a path the peer answers with 200 success, so once flushed the top-up ends done.
Outbox::Write saldo()
{
    return {QStringLiteral("saldo"), kSaldo, QJsonObject{{QStringLiteral("valor"), 20}},
            QStringLiteral("Crédito de R$ 20,00 (Dinheiro) para o cliente #7")};
}

// The server refuses new customers and, when told, new orders; other
// orders get ROL 123.
Peer::Handler server(const bool &refuseOrders)
{
    // Captures the flag by reference, so the bool must outlive the handler. It is the member
    // m_refuseOrders, and the peer is reset in cleanup. Login answers as user Ana, with one module
    // that lists the Clientes page.
    return [&refuseOrders](const Peer::Request &request) {
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[
                {"codModulo":1,"desModulo":"Wash","lstPaginas":[{"codPagina":1,"desPagina":"Clientes","flgAcesso":"E"}]}]})");
        if (request.method == "POST" && request.path == kClientes.toUtf8())
            return Peer::json(422, R"({"processMessage":"CPF já cadastrado"})");
        if (request.method == "POST" && request.path == kPedidos.toUtf8())
            return refuseOrders ? Peer::json(422, R"({"processMessage":"Produto inativo"})")
                                : Peer::json(201, R"({"success":true,"data":{"rol":123}})");
        // Any other request, the top-up included, is accepted with a bare success body.
        return Peer::json(200, R"({"success":true})");
    };
}

// Passed in as the outbox's clock in eachWriteSaysWhereItStands, so every row's "since" text is
// fixed.
const QDateTime kMade(QDate(2026, 3, 5), QTime(13, 7), Qt::UTC);

} // namespace

// The writes kept for the server, as the header and its list show them.
class TestPendingWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the refusal flag and the recorded questions before the peer is made, so each test
    // starts with orders accepted and nothing asked.
    void init();
    // Destroys in the order client, transport, peer, since the client was built on the transport
    // and the peer's URL.
    void cleanup();

    void eachWriteSaysWhereItStands_data();
    void eachWriteSaysWhereItStands();
    void countText_data();
    void countText();
    void rowsFollowTheWritesInPlace();

    void theHeaderCountsAndOpensTheListByKeyboard();
    void refusedWritesOfferWhatCanBeDone();
    void discardAsksAndListsWhatGoesWithIt();
    void signOutAsksOnlyWithWritesKept();
    void theProgramAsksWithADialog();

private:
    // A refused customer, an order waiting on it, a done order and a credit
    // top-up waiting, in that order.
    void makeEveryState(Outbox &outbox);
    std::unique_ptr<FrameFixture> signedIn();
    QPointer<PendingWritesPanel> openPanel(FrameFixture &fixture);

    // Recreated by init for each test so that its handler reads this object's flag.
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<HttpClient> m_http;
    FakeSession m_session;
    bool m_refuseOrders = false;
    // Every question passed to the replaced ask hook, in the order asked.
    QList<Question> m_asked;
    // The answer the hook gives to every question, set by each test before the action that asks.
    bool m_answer = false;
};

void TestPendingWrites::init()
{
    m_refuseOrders = false;
    m_asked.clear();
    m_peer = std::make_unique<Peer>(server(m_refuseOrders));
    m_transport = std::make_unique<HttpTransport>(new QNetworkCookieJar, 10000);
    m_http = std::make_unique<HttpClient>(*m_transport, m_session, m_peer->baseUrl(), 10000);
}

void TestPendingWrites::cleanup()
{
    m_http.reset();
    m_transport.reset();
    m_peer.reset();
}

// The flush sends the first three writes with orders accepted. The customer gets 422 and is
// refused, the order waiting on it stays blocked, and the order for customer 7 gets ROL 123. The
// top-up is kept after the flush, so it stays waiting.
void TestPendingWrites::makeEveryState(Outbox &outbox)
{
    const QByteArray clienteKey = Outbox::newKey();
    outbox.keep(clienteKey, cliente());
    outbox.keep(Outbox::newKey(), pedido(QStringLiteral("Pedido de Maria Souza"), clienteKey));
    outbox.keep(Outbox::newKey(), pedido(QStringLiteral("Pedido de João")));
    QCoro::waitFor(outbox.flush());
    outbox.keep(Outbox::newKey(), saldo());
}

void TestPendingWrites::eachWriteSaysWhereItStands_data()
{
    // The row numbers follow the order of the writes in makeEveryState. The first column is the
    // display text and the others are the model's roles.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Status>("status");
    QTest::addColumn<bool>("canDiscard");
    QTest::addColumn<bool>("canCorrect");
    QTest::newRow("refused") << 0 << "Cliente Maria Souza" << "Cliente Maria Souza"
                             << "Recusado: CPF já cadastrado" << Status::Refused << true << false;
    QTest::newRow("behind a refused one")
        << 1 << "Pedido provisório P-1" << "Pedido de Maria Souza" << "Aguardando Cliente Maria Souza"
        << Status::Blocked << false << false;
    QTest::newRow("done order") << 2 << "Pedido provisório P-2" << "Pedido de João" << "Enviado · ROL #123"
                                << Status::Done << false << false;
    QTest::newRow("waiting") << 3 << "Crédito de R$ 20,00 (Dinheiro) para o cliente #7"
                             << "Crédito de R$ 20,00 (Dinheiro) para o cliente #7" << "Aguardando envio"
                             << Status::Waiting << false << false;
}

void TestPendingWrites::eachWriteSaysWhereItStands()
{
    QFETCH(int, row);
    QFETCH(QString, what);
    QFETCH(QString, summary);
    QFETCH(QString, state);
    QFETCH(Status, status);
    QFETCH(bool, canDiscard);
    QFETCH(bool, canCorrect);
    Outbox outbox(*m_http, {}, [] { return kMade; });
    QVERIFY(outbox.open(QString()));
    PendingWrites model(outbox);
    // Checks the model's consistency on every change and reports problems as QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    makeEveryState(outbox);

    QCOMPARE(model.rowCount(), 4);
    const QModelIndex index = model.index(row);
    QCOMPARE(index.data().toString(), what);
    QCOMPARE(index.data(PendingWrites::SummaryRole).toString(), summary);
    QCOMPARE(index.data(PendingWrites::StateRole).toString(), state);
    QCOMPARE(index.data(PendingWrites::StatusRole).value<Status>(), status);
    QCOMPARE(index.data(PendingWrites::CanDiscardRole).toBool(), canDiscard);
    QCOMPARE(index.data(PendingWrites::CanCorrectRole).toBool(), canCorrect);
    // Made at 13:07 UTC: 10:07 in São Paulo.
    QCOMPARE(index.data(PendingWrites::SinceRole).toString(), QStringLiteral("05/03 10:07"));
    // The accessible text joins the display text, the since text and the state with ", ".
    QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), what + QStringLiteral(", 05/03 10:07, ") + state);
}

void TestPendingWrites::countText_data()
{
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("text");
    // Only a count of 1 takes the singular; 2 and 12 show the plural form.
    QTest::newRow("one") << 1 << "1 envio pendente";
    QTest::newRow("two") << 2 << "2 envios pendentes";
    QTest::newRow("twelve") << 12 << "12 envios pendentes";
}

void TestPendingWrites::countText()
{
    QFETCH(int, pending);
    QFETCH(QString, text);
    QCOMPARE(PendingWrites::countText(pending), text);
}

// A write kept, on its way, done, and another discarded: rows are added,
// changed and removed one by one, never the whole list read again.
void TestPendingWrites::rowsFollowTheWritesInPlace()
{
    Outbox outbox(*m_http);
    QVERIFY(outbox.open(QString()));
    PendingWrites model(outbox);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &PendingWrites::modelReset);
    QSignalSpy inserted(&model, &PendingWrites::rowsInserted);
    QSignalSpy removed(&model, &PendingWrites::rowsRemoved);

    // The refused customer becomes row 0 and the top-up row 1, so there are two insertions.
    const QByteArray refusedKey = Outbox::newKey();
    outbox.keep(refusedKey, cliente());
    QCoro::waitFor(outbox.flush());
    const QByteArray key = Outbox::newKey();
    outbox.keep(key, saldo());
    QCOMPARE(inserted.size(), 2);
    // A persistent index, so it follows the top-up when row 0 is removed later.
    const QPersistentModelIndex row(model.index(1));
    QCOMPARE(row.data(PendingWrites::StateRole).toString(), QStringLiteral("Aguardando envio"));

    // The task is held rather than awaited, so the row can be read while its request is out.
    auto sending = outbox.flush();
    QVERIFY(outbox.isSending(key));
    QCOMPARE(row.data(PendingWrites::StateRole).toString(), QStringLiteral("Enviando..."));
    QCOMPARE(row.data(PendingWrites::StatusRole).value<Status>(), Status::Sending);
    QCoro::waitFor(std::move(sending));
    // The saldo answer carries no ROL, so the state is plain "Enviado", without the "· ROL #" part
    // shown for the done order in the data table.
    QCOMPARE(row.data(PendingWrites::StateRole).toString(), QStringLiteral("Enviado"));

    // discard returns the writes removed with the key: only the refused customer, since nothing
    // here waits on it.
    QCOMPARE(outbox.discard(refusedKey).size(), 1);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(row.isValid());
    QCOMPARE(row.row(), 0);
    QCOMPARE(row.data(PendingWrites::KeyRole).toByteArray(), key);
    // Removing a row moves the persistent index from 1 to 0 and emits no reset.
    QCOMPARE(resets.size(), 0);
}

// Returns null if signing in fails. The replacement ask hook calls answer before returning, so the
// code that asked goes on at once.
std::unique_ptr<FrameFixture> TestPendingWrites::signedIn()
{
    auto fixture = std::make_unique<FrameFixture>(m_peer->baseUrl());
    if (!fixture->signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")))
        return nullptr;
    // Every question is answered here and written down.
    fixture->host().interface().frameServices().ask = [this](QWidget *, const Question &question,
                                                             std::function<void(bool)> answer) {
        m_asked.append(question);
        answer(m_answer);
    };
    return fixture;
}

// Clicks the header button and returns the popover, or null if none opened.
QPointer<PendingWritesPanel> TestPendingWrites::openPanel(FrameFixture &fixture)
{
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("enviosPendentes")), Qt::LeftButton);
    return fixture.find<PendingWritesPanel>(QStringLiteral("popover"));
}

void TestPendingWrites::theHeaderCountsAndOpensTheListByKeyboard()
{
    const auto fixture = signedIn();
    QVERIFY(fixture);
    Outbox &outbox = fixture->services().outbox;
    QPointer<QPushButton> button = fixture->find<QPushButton>(QStringLiteral("enviosPendentes"));
    QVERIFY(button);
    // Hidden while nothing is kept.
    QVERIFY(button->isHidden());

    outbox.keep(Outbox::newKey(), cliente());
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("1 envio pendente"));
    QCOMPARE(button->accessibleName(), QStringLiteral("1 envio pendente"));
    QVERIFY(!button->property("refused").toBool());
    outbox.keep(Outbox::newKey(), saldo());
    QCOMPARE(button->text(), QStringLiteral("2 envios pendentes"));
    QCOMPARE(button->accessibleName(), QStringLiteral("2 envios pendentes"));

    // The customer is refused and the top-up done: one is left, and it needs the user.
    QCoro::waitFor(outbox.flush());
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("1 envio pendente"));
    // After the flush, the one write still left is the refused customer, so the button is marked
    // with the "refused" property.
    QVERIFY(button->property("refused").toBool());

    // Enter opens the list at its first write; Tab goes down the rows and
    // their buttons; Escape closes it. Space opens it too.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QPointer<PendingWritesPanel> panel = fixture->find<PendingWritesPanel>(QStringLiteral("popover"));
    QVERIFY(panel && panel->isVisible());
    const QList<QFrame *> rows = panel->findChildren<QFrame *>(QStringLiteral("pendingWrite"));
    QCOMPARE(rows.size(), 2);
    // Focus reaches the first row only after the panel is shown, hence the retrying check.
    QTRY_COMPARE(QApplication::focusWidget(), rows.at(0));
    QCOMPARE(rows.at(0)->accessibleName(),
             QStringLiteral("Cliente Maria Souza, %1, Recusado: CPF já cadastrado")
                 .arg(panel->model().index(0).data(PendingWrites::SinceRole).toString()));
    // The refused customer shows only its discard button, so Tab goes from row 0 to that button
    // and then to row 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rows.at(0)->findChild<QPushButton *>(QStringLiteral("descartarEnvio")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rows.at(1));
    // A write made while the list is open joins it; the rows shown stay as they are.
    outbox.keep(Outbox::newKey(), saldo());
    const QList<QFrame *> after = panel->findChildren<QFrame *>(QStringLiteral("pendingWrite"));
    QCOMPARE(after.size(), 3);
    QVERIFY(after.contains(rows.at(0)) && after.contains(rows.at(1)));
    QCOMPARE(QApplication::focusWidget(), rows.at(1));
    QCOMPARE(button->text(), QStringLiteral("2 envios pendentes"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The panel is deleted on Escape, which clears the QPointer.
    QTRY_VERIFY(!panel);

    QTest::keyClick(button, Qt::Key_Space);
    QTRY_VERIFY(fixture->find<PendingWritesPanel>(QStringLiteral("popover")));
}

// With orders refused: the customer is refused, the order waiting on it is blocked, and João's
// order is refused with "Produto inativo".
void TestPendingWrites::refusedWritesOfferWhatCanBeDone()
{
    const auto fixture = signedIn();
    QVERIFY(fixture);
    QList<QByteArray> corrected;
    // Records each key given to the correction hook instead of opening the order entry.
    fixture->host().interface().frameServices().correctWrite = [&corrected](const QByteArray &key) {
        corrected.append(key);
    };
    Outbox &outbox = fixture->services().outbox;
    m_refuseOrders = true;
    const QByteArray clienteKey = Outbox::newKey();
    outbox.keep(clienteKey, cliente());
    outbox.keep(Outbox::newKey(), pedido(QStringLiteral("Pedido de Maria Souza"), clienteKey));
    const QByteArray orderKey = Outbox::newKey();
    outbox.keep(orderKey, pedido(QStringLiteral("Pedido de João")));
    QCoro::waitFor(outbox.flush());

    QPointer<PendingWritesPanel> panel = openPanel(*fixture);
    QVERIFY(panel);
    const QList<QFrame *> rows = panel->findChildren<QFrame *>(QStringLiteral("pendingWrite"));
    QCOMPARE(rows.size(), 3);
    const auto offers = [&rows](int row) {
        QStringList shown;
        for (const char *name : {"corrigirEnvio", "descartarEnvio"}) {
            if (rows.at(row)->findChild<QPushButton *>(QLatin1String(name))->isVisible())
                shown << QLatin1String(name);
        }
        return shown;
    };
    // A refused customer can only be discarded, a blocked write offers nothing, and a refused
    // order offers both correcting and discarding.
    QCOMPARE(offers(0), QStringList{QStringLiteral("descartarEnvio")});
    QCOMPARE(offers(1), QStringList());
    QCOMPARE(offers(2), (QStringList{QStringLiteral("corrigirEnvio"), QStringLiteral("descartarEnvio")}));
    QCOMPARE(rows.at(2)->findChild<QLabel *>(QStringLiteral("pendingWriteState"))->text(),
             QStringLiteral("Recusado: Produto inativo"));

    QTest::mouseClick(rows.at(2)->findChild<QPushButton *>(QStringLiteral("corrigirEnvio")), Qt::LeftButton);
    QCOMPARE(corrected, QList<QByteArray>{orderKey});
    QTRY_VERIFY(!panel);
    // Asking for a correction closes the panel but keeps the write.
    QVERIFY(outbox.isKept(orderKey));
}

void TestPendingWrites::discardAsksAndListsWhatGoesWithIt()
{
    const auto fixture = signedIn();
    QVERIFY(fixture);
    Outbox &outbox = fixture->services().outbox;
    const QByteArray clienteKey = Outbox::newKey();
    outbox.keep(clienteKey, cliente());
    outbox.keep(Outbox::newKey(), pedido(QStringLiteral("Pedido de Maria Souza"), clienteKey));
    outbox.keep(Outbox::newKey(), saldo());
    // Always clicks the first discard button in the panel, which belongs to the refused customer.
    const auto discard = [&] {
        QPointer<PendingWritesPanel> panel = openPanel(*fixture);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("descartarEnvio")), Qt::LeftButton);
        return panel;
    };
    QCoro::waitFor(outbox.flush());
    // After the flush the top-up is done; the refused customer and the order blocked behind it
    // remain.
    QCOMPARE(outbox.pendingCount(), 2);

    m_answer = false;
    QPointer<PendingWritesPanel> panel = discard();
    QTRY_VERIFY(!panel);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).title, QStringLiteral("Descartar envio?"));
    QVERIFY2(m_asked.at(0).text.contains(u"\"Cliente Maria Souza\" não será enviado"), qPrintable(m_asked.at(0).text));
    // The question lists the blocked order that would be discarded with the customer.
    QCOMPARE(m_asked.at(0).items, QStringList{QStringLiteral("Pedido de Maria Souza")});
    QCOMPARE(m_asked.at(0).confirm, QStringLiteral("Descartar"));
    // Answering no closes the panel and keeps both writes.
    QCOMPARE(outbox.pendingCount(), 2);

    m_answer = true;
    discard();
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(outbox.pendingCount(), 0);
    // With nothing left kept, the header button hides again.
    QVERIFY(fixture->find<QPushButton>(QStringLiteral("enviosPendentes"))->isHidden());
}

void TestPendingWrites::signOutAsksOnlyWithWritesKept()
{
    const auto fixture = signedIn();
    QVERIFY(fixture);
    // Opens the user menu, waits for its sign-out button to appear, then clicks it.
    const auto signOut = [&fixture] {
        QTest::mouseClick(fixture->find<QToolButton>(QStringLiteral("userButton")), Qt::LeftButton);
        QTRY_VERIFY(fixture->find<QPushButton>(QStringLiteral("signOut")));
        fixture->find<QPushButton>(QStringLiteral("signOut"))->click();
    };
    // True once the login screen is shown, within qWaitFor's default timeout.
    const auto signedOut = [&fixture] {
        return QTest::qWaitFor(
            [&fixture] { return fixture->frame()->loginScreen() && fixture->frame()->loginScreen()->isVisible(); });
    };

    Outbox &outbox = fixture->services().outbox;
    const QByteArray key = Outbox::newKey();
    outbox.keep(key, saldo());
    m_answer = false;
    signOut();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).title, QStringLiteral("Sair com envios pendentes?"));
    QCOMPARE(m_asked.at(0).text, QStringLiteral("1 envio ainda não foi aceito pelo servidor. Ele fica guardado "
                                                "neste computador e será enviado quando Ana entrar de novo."));
    // The items are the summaries of the writes still kept.
    QCOMPARE(m_asked.at(0).items, QStringList{saldo().summary});
    QCOMPARE(m_asked.at(0).confirm, QStringLiteral("Sair mesmo assim"));
    QCOMPARE(m_asked.at(0).cancel, QStringLiteral("Cancelar"));
    // Answering no keeps the session, the shell and the write.
    QVERIFY(fixture->services().auth.isAuthenticated());
    QVERIFY(fixture->shell()->isVisible());
    QVERIFY(outbox.isKept(key));

    m_answer = true;
    signOut();
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(signedOut());

    // Nothing kept: no question.
    QVERIFY(fixture->signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    QCOMPARE(fixture->services().outbox.pendingCount(), 0);
    signOut();
    QVERIFY(signedOut());
    // The count stays at two: the third sign-out, with nothing kept, asked nothing.
    QCOMPARE(m_asked.size(), 2);
}

// The program's own way of asking: the listed items under the text, the
// safe answer on Escape, each answer given once.
void TestPendingWrites::theProgramAsksWithADialog()
{
    // QuestionDialog::ask is called directly here, with a real window as its parent, not through
    // the replaced hook.
    QWidget window;
    window.show();
    const Question question{QStringLiteral("Descartar envio?"), QStringLiteral("Será apagado."),
                            {QStringLiteral("Pedido de Ana"), QStringLiteral("Pagamento de R$ 10,00")},
                            QStringLiteral("Descartar"), QStringLiteral("Cancelar"), true};
    QList<bool> answers;
    // Returns the dialog that ask left as a child of the window, so its widgets and buttons can be
    // reached.
    const auto ask = [&] {
        QuestionDialog::ask(&window, question, [&answers](bool yes) { answers.append(yes); });
        return window.findChild<QuestionDialog *>();
    };

    QPointer<QuestionDialog> dialog = ask();
    QVERIFY(dialog && dialog->isVisible());
    QStringList items;
    for (QLabel *item : dialog->findChildren<QLabel *>(QStringLiteral("questionItem")))
        items << item->text();
    // Each item is shown with a bullet and two spaces in front.
    QCOMPARE(items, (QStringList{QStringLiteral("•  Pedido de Ana"), QStringLiteral("•  Pagamento de R$ 10,00")}));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Descartar"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog deletes itself once answered.
    QTRY_VERIFY(!dialog);
    QCOMPARE(answers, QList<bool>{false});

    dialog = ask();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    // Each dialog adds exactly one answer: false for Escape, then true for Confirm.
    QCOMPARE(answers, (QList<bool>{false, true}));
}

QTEST_MAIN(TestPendingWrites)
#include "tst_pendingwrites.moc"
