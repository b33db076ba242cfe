/*
 * Tests SaldoForm without any page. It checks how typed text becomes an amount in cents, how the
 * chosen method shapes the top-up request, and what a confirm does when no answer comes back. The
 * first two tests only use the form's local rules. The last one scripts three answers in turn and
 * follows one top-up through two confirms and an outbox flush, checking that every attempt was the
 * same request under the same key.
 */
#include "ApiFixture.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "pages/clientes/SaldoForm.h"

#include <QSignalSpy>
#include <QTest>

// The top-up dialog's rules; the service points at no server, or at a peer
// that answers as the test scripts.
class TestSaldoForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountIsHeldToTheCent_data();
    void amountIsHeldToTheCent();
    void requestFollowsTheChosenMethod_data();
    void requestFollowsTheChosenMethod();
    void aTopUpWithoutAnswerWaitsAsConfirmed();
};

void TestSaldoForm::amountIsHeldToTheCent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    // A comma is the decimal point and half a cent goes up: 12,345 is 1234.5 cents, kept as 1235.
    QTest::newRow("halves go up") << "12,345" << qint64(1235);
    // A dot groups thousands: 1.000 is 1000.00, or 100000 cents.
    QTest::newRow("thousands point") << "1.000" << qint64(100000);
    // Text that only parses with an exponent gives zero, so it cannot be confirmed.
    QTest::newRow("exponent is not an amount") << "1e17" << qint64(0);
    // A negative amount is held as zero.
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("comma as decimal point") << "12,34" << qint64(1234);
    QTest::newRow("whole") << "50" << qint64(5000);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("not a number") << "abc" << qint64(0);
}

void TestSaldoForm::amountIsHeldToTheCent()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    ApiFixture api(QStringLiteral("http://127.0.0.1:1"));
    PagamentoService pagamentos(api.http, api.config, api.outbox);
    SaldoForm form(pagamentos, 7);
    form.setAmountText(typed);
    QCOMPARE(form.amount().cents(), cents);
    // Confirming is allowed exactly when the amount is above zero cents.
    QCOMPARE(form.canConfirm(), cents > 0);
}

void TestSaldoForm::requestFollowsTheChosenMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("bandeira");
    QTest::newRow("credit card with brand") << int(SaldoForm::Method::Cartao) << "credito"
                                            << "VISA"
                                            << "CREDITO"
                                            << "VISA";
    // A debit card with no brand sends DEBITO and no brand at all.
    QTest::newRow("debit card without brand") << int(SaldoForm::Method::Cartao) << "debito"
                                              << ""
                                              << "DEBITO"
                                              << "";
    // The card type and brand still set on the form reach the request only when the method is
    // Cartao.
    QTest::newRow("cash never names a brand") << int(SaldoForm::Method::Dinheiro) << "credito"
                                              << "VISA"
                                              << "DINHEIRO"
                                              << "";
    // Pix sends PIX whatever card type was left on the form.
    QTest::newRow("pix") << int(SaldoForm::Method::Pix) << "debito"
                         << ""
                         << "PIX"
                         << "";
}

void TestSaldoForm::requestFollowsTheChosenMethod()
{
    QFETCH(int, method);
    QFETCH(QString, cardType);
    QFETCH(QString, brand);
    QFETCH(QString, forma);
    QFETCH(QString, bandeira);
    ApiFixture api(QStringLiteral("http://127.0.0.1:1"));
    PagamentoService pagamentos(api.http, api.config, api.outbox);
    SaldoForm form(pagamentos, 7);
    form.setAmountText(QStringLiteral("50"));
    form.setMethod(static_cast<SaldoForm::Method>(method));
    form.setCardType(cardType);
    form.setBrand(brand);
    const AdicionarSaldoRequest request = form.request();
    QCOMPARE(request.valor, Money::fromCents(5000));
    QCOMPARE(request.formaPagamento, forma);
    // The two checks together tell an absent brand from an empty one: the brand must be missing,
    // not an empty string.
    QCOMPARE(request.bandeira.value_or(QString()), bandeira);
    QCOMPARE(request.bandeira.has_value(), !bandeira.isEmpty());
}

// Without an answer the top-up may have been credited: it is not a failure
// to type again, it waits unchangeable and goes again under its key.
void TestSaldoForm::aTopUpWithoutAnswerWaitsAsConfirmed()
{
    ScriptedHttpPeer peer;
    // Answers go in order: no reply to the first request, 503 to the second, and success to the
    // third.
    peer.answerInOrder({ScriptedHttpPeer::silence(), ScriptedHttpPeer::text(503, "Unavailable"),
                        ScriptedHttpPeer::json(200, R"({"success":true})")});
    ApiFixture api(peer.baseUrl(), 200);
    PagamentoService pagamentos(api.http, api.config, api.outbox);
    SaldoForm form(pagamentos, 7);
    QSignalSpy later(&form, &SaldoForm::settledLater);
    form.setAmountText(QStringLiteral("50"));

    // No answer ends as Waiting, with no error and a non-empty waiting note.
    QCOMPARE(QCoro::waitFor(form.confirm()), SaldoForm::Outcome::Waiting);
    QVERIFY(form.isUnconfirmed());
    QVERIFY(form.error().isEmpty());
    QVERIFY(!form.waitingNote().isEmpty());
    // While unconfirmed, both edits are ignored: the amount stays at 50,00 and the method at
    // Dinheiro, its value before any setMethod call.
    form.setAmountText(QStringLiteral("80"));
    form.setMethod(SaldoForm::Method::Pix);
    QCOMPARE(form.amount(), Money::fromCents(5000));
    QCOMPARE(form.method(), SaldoForm::Method::Dinheiro);

    // Confirmed again: the same top-up, still unknown; then the outbox's own
    // send gets the answer and the form hears it.
    QVERIFY(form.canConfirm());
    // The 503 on the second attempt still leaves the top-up Waiting.
    QCOMPARE(QCoro::waitFor(form.confirm()), SaldoForm::Outcome::Waiting);
    // The flush makes the third request, which gets the success. The form then emits settledLater
    // once, with true, and is no longer unconfirmed.
    QCoro::waitFor(api.outbox.flush());
    QCOMPARE(later.size(), 1);
    QCOMPARE(later.at(0).at(0).toBool(), true);
    QVERIFY(!form.isUnconfirmed());
    QCOMPARE(peer.requests().size(), 3);
    // All three requests carry the first one's idempotency-key and body, so the server sees one
    // top-up sent three times.
    const QByteArray key = peer.requests().at(0).headers.value("idempotency-key");
    QVERIFY(!key.isEmpty());
    for (const ScriptedHttpPeer::Request &request : peer.requests()) {
        QCOMPARE(request.headers.value("idempotency-key"), key);
        QCOMPARE(request.body, peer.requests().at(0).body);
    }
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestSaldoForm)
#include "tst_saldoform.moc"
