#include "ApiFixture.h"
#include "pages/clientes/SaldoForm.h"

#include <QTest>

// The top-up dialog's rules; its service points at no server and is never called.
class TestSaldoForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountIsHeldToTheCent_data();
    void amountIsHeldToTheCent();
    void requestFollowsTheChosenMethod_data();
    void requestFollowsTheChosenMethod();
};

void TestSaldoForm::amountIsHeldToTheCent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("halves go up") << "12,345" << qint64(1235);
    QTest::newRow("thousands point") << "1.000" << qint64(100000);
    QTest::newRow("exponent is not an amount") << "1e17" << qint64(0);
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
    PagamentoService pagamentos(api.http, api.config);
    SaldoForm form(pagamentos, 7);
    form.setAmountText(typed);
    QCOMPARE(form.amount().cents(), cents);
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
    QTest::newRow("debit card without brand") << int(SaldoForm::Method::Cartao) << "debito"
                                              << ""
                                              << "DEBITO"
                                              << "";
    QTest::newRow("cash never names a brand") << int(SaldoForm::Method::Dinheiro) << "credito"
                                              << "VISA"
                                              << "DINHEIRO"
                                              << "";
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
    PagamentoService pagamentos(api.http, api.config);
    SaldoForm form(pagamentos, 7);
    form.setAmountText(QStringLiteral("50"));
    form.setMethod(static_cast<SaldoForm::Method>(method));
    form.setCardType(cardType);
    form.setBrand(brand);
    const AdicionarSaldoRequest request = form.request();
    QCOMPARE(request.valor, Money::fromCents(5000));
    QCOMPARE(request.formaPagamento, forma);
    QCOMPARE(request.bandeira.value_or(QString()), bandeira);
    QCOMPARE(request.bandeira.has_value(), !bandeira.isEmpty());
}

QTEST_GUILESS_MAIN(TestSaldoForm)
#include "tst_saldoform.moc"
