/*
 * Checks which addresses the link opener passes on to its injected system function. Web, mail and
 * phone schemes go through, with the scheme matched regardless of case. File, script and relative
 * addresses are refused without the function ever being called.
 */
#include "platform/LinkOpener.h"

#include <QTest>

class TestLinkOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyOutsideLinksReachTheSystem_data();
    void onlyOutsideLinksReachTheSystem();
};

void TestLinkOpener::onlyOutsideLinksReachTheSystem_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handed");

    QTest::newRow("https") << QStringLiteral("https://example.com/foto.jpg") << true;
    QTest::newRow("http in capitals") << QStringLiteral("HTTP://example.com") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:contato@lavanderia.com.br") << true;
    QTest::newRow("tel") << QStringLiteral("tel:+5511999990000") << true;
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("relative") << QStringLiteral("/pedidos/1") << false;
}

void TestLinkOpener::onlyOutsideLinksReachTheSystem()
{
    QFETCH(QString, address);
    QFETCH(bool, handed);
    QList<QUrl> opened;
    const LinkOpener opener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // open reports whether the address was handed on, and a refused address must leave the
    // recorder empty.
    QCOMPARE(opener.open(QUrl(address)), handed);
    QCOMPARE(opened.size(), handed ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestLinkOpener)
#include "tst_linkopener.moc"
