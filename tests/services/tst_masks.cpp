/*
 * Checks each mask function in Masks against a table of typed input and the exact text it should
 * show. masks_data builds the rows, each holding a mask name, what was typed and what must be
 * shown, and masks picks the function by that name and compares its result. The rows cover three
 * behaviours: complete masks that format only a full count of digits, digits beyond a pattern, and
 * the as-typed masks that format a partial entry one digit at a time.
 */
#include "services/Masks.h"

#include <QTest>

class TestMasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void masks_data();
    void masks();
};

void TestMasks::masks_data()
{
    // The mask column is a name matched in masks(); shown is compared character for character, so
    // punctuation and spacing must be exact.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("cpf complete") << "cpf"
                                  << "52998224725"
                                  << "529.982.247-25";
    QTest::newRow("cpf typed with its mask") << "cpf"
                                             << "529.982.247-25"
                                             << "529.982.247-25";
    // Punctuation is stripped before counting, leaving 10 digits, one short of the cpf pattern;
    // the complete masks then return the bare digits rather than a partial mask, as the cnpj row
    // of 13 digits and the phone row of 10 digits below show too.
    QTest::newRow("cpf of 10 digits stays bare") << "cpf"
                                                 << "529.982.247-2"
                                                 << "5299822472";
    QTest::newRow("cnpj complete") << "cnpj"
                                   << "11222333000181"
                                   << "11.222.333/0001-81";
    QTest::newRow("cnpj of 13 digits stays bare") << "cnpj"
                                                  << "1122233300018"
                                                  << "1122233300018";
    QTest::newRow("phone of 11 digits") << "phone"
                                        << "11987654321"
                                        << "(11) 98765-4321";
    QTest::newRow("phone of 10 digits stays bare") << "phone"
                                                   << "(11) 3333-4444"
                                                   << "1133334444";
    QTest::newRow("cep") << "cep"
                         << "01310100"
                         << "01310-100";
    // Letters are dropped with the punctuation, so "0131a0-1b00" keeps the eight digits 01310100
    // and is shown as 01310-100.
    QTest::newRow("cep with letters") << "cep"
                                      << "0131a0-1b00"
                                      << "01310-100";
    // The cep mask does not leave an overlong entry bare: with nine digits the ninth goes after
    // the last group, 013101009 giving 01310-1009.
    QTest::newRow("digits beyond the pattern follow it") << "cep"
                                                         << "013101009"
                                                         << "01310-1009";
    QTest::newRow("empty") << "phone"
                           << ""
                           << "";
    // As typed: formatted a digit at a time.
    const QList<std::pair<QString, QString>> cnpjTyped{
        {"1", "1"},
        {"11", "11"},
        {"112", "11.2"},
        {"11222", "11.222"},
        {"112223", "11.222.3"},
        {"11222333", "11.222.333"},
        {"112223330", "11.222.333/0"},
        {"112223330001", "11.222.333/0001"},
        {"1122233300018", "11.222.333/0001-8"},
        {"11222333000181", "11.222.333/0001-81"},
        {"112223330001819", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"ab", ""},
    };
    // Every prefix of the digits gets the punctuation it has reached so far; a fifteenth digit is
    // cut, and input with no digits at all gives an empty string.
    for (const auto &[typed, shown] : cnpjTyped)
        QTest::addRow("cnpj as typed %s", qPrintable(typed)) << "cnpjAsTyped" << typed << shown;
    const QList<std::pair<QString, QString>> phoneTyped{
        {"1", "1"},
        {"11", "11"},
        {"113", "(11) 3"},
        {"113333", "(11) 3333"},
        {"1133334", "(11) 3333-4"},
        {"1133334444", "(11) 3333-4444"},
        {"11987654321", "(11) 98765-4321"},
        {"119876543210", "(11) 98765-4321"},
        {"(11) 3333-4444", "(11) 3333-4444"},
        {"(11) 3333-44445", "(11) 33334-4445"},
    };
    // Unlike the phone row of 10 digits, the as-typed mask formats ten digits as (11) 3333-4444;
    // eleven digits move the dash, so "(11) 3333-44445", whose digits are 11333344445, becomes
    // (11) 33334-4445.
    for (const auto &[typed, shown] : phoneTyped)
        QTest::addRow("phone as typed %s", qPrintable(typed)) << "phoneAsTyped" << typed << shown;
}

void TestMasks::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Every branch yields a pointer to a Masks function, so all of them must share one signature;
    // any name not matched falls through to Masks::phone, which is how the "phone" rows reach it.
    const auto apply = mask == QLatin1String("cpf")           ? &Masks::cpf
                       : mask == QLatin1String("cnpj")        ? &Masks::cnpj
                       : mask == QLatin1String("cep")         ? &Masks::cep
                       : mask == QLatin1String("cnpjAsTyped") ? &Masks::cnpjAsTyped
                       : mask == QLatin1String("phoneAsTyped") ? &Masks::phoneAsTyped
                                                               : &Masks::phone;
    QCOMPARE(apply(typed), shown);
}

QTEST_GUILESS_MAIN(TestMasks)
#include "tst_masks.moc"
