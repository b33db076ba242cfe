/*
 * Checks the payment-transaction export and its details view without a GUI: the suggested file
 * name, a workbook written from two sample transactions and read back by a Python openpyxl script,
 * and the six values the details view lists for a record. The two helpers build transactions from
 * JSON as the server sends them: one tied to an order, one top-up with no order. The workbook test
 * runs an external interpreter, so python3 with openpyxl must be at that fixed path. Its output is
 * parsed by position, so the script's print order and the indices the test reads must change
 * together.
 */
#include "pages/pagamentos/TransacaoDetalhes.h"
#include "pages/pagamentos/TransacoesExport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The spreadsheet of the transactions on screen, read back by an independent
// reader (openpyxl), and what the details of a transaction show.
class TestTransacoesExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNameIsTheUtcDay();
    void workbookHoldsTheRowsAsNumbersAndTexts();
    void detailsOfATransaction_data();
    void detailsOfATransaction();
};

namespace {

// A transaction tied to order 1042, with instalments, a card brand, an NSU with leading zeros and
// a readable payment-method label, so that each kind of cell in the export has a value to show.
TransacaoPagamento payment()
{
    return TransacaoPagamento::fromJson(
        QJsonObject{{QStringLiteral("id"), QStringLiteral("9f1c-77")},
                    {QStringLiteral("rol"), 1042},
                    {QStringLiteral("valorPago"), 1234.5},
                    {QStringLiteral("formaPagamento"), QStringLiteral("CREDITO")},
                    {QStringLiteral("desFormaPagamento"), QStringLiteral("Cartão de Crédito")},
                    {QStringLiteral("bandeira"), QStringLiteral("VISA")},
                    {QStringLiteral("parcelas"), 3},
                    {QStringLiteral("status"), QStringLiteral("APROVADO")},
                    {QStringLiteral("dtaTransacao"), QStringLiteral("2026-03-05T17:07:09.000Z")},
                    {QStringLiteral("nsuTransacao"), QStringLiteral("000123")},
                    {QStringLiteral("updatedBy"), QStringLiteral("balcao")}});
}

// A top-up: no "rol", an integer amount, a lowercase status and a UTC time after midnight. These
// show how an absent order, a status with no readable label and a change of day are exported.
TransacaoPagamento topUp()
{
    return TransacaoPagamento::fromJson(
        QJsonObject{{QStringLiteral("id"), QStringLiteral("aa-01")},
                    {QStringLiteral("valorPago"), 50},
                    {QStringLiteral("formaPagamento"), QStringLiteral("PIX")},
                    {QStringLiteral("status"), QStringLiteral("aprovado")},
                    {QStringLiteral("dtaTransacao"), QStringLiteral("2026-03-06T02:30:00Z")}});
}

} // namespace

void TestTransacoesExport::fileNameIsTheUtcDay()
{
    // The day is written as year-month-day between a fixed prefix and the ".xlsx" suffix; the page
    // test matches that same prefix when it picks where to save.
    QCOMPARE(TransacoesExport::fileName(QDate(2026, 3, 5)),
             QStringLiteral("transacoes_pagamento_2026-03-05.xlsx"));
}

void TestTransacoesExport::workbookHoldsTheRowsAsNumbersAndTexts()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.xlsx"));
    // write reports trouble through its result, so a false result is what a written file looks
    // like here.
    QVERIFY(!TransacoesExport::write(path, {payment(), topUp()}));

    // Each cell as "value|type", rows by lines, read by openpyxl. The system's
    // interpreter, which the system's openpyxl belongs to.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                 "ws = wb['Dados']\n"
                                 "print(wb.sheetnames)\n"
                                 "print(ws.column_dimensions['A'].width, ws.column_dimensions['G'].width)\n"
                                 "for row in ws.iter_rows():\n"
                                 "    print('\\t'.join('%s|%s' % (c.value, c.data_type) for c in row))\n"),
                  path});
    // Twenty seconds for the interpreter to start and load the workbook; a timeout fails here
    // rather than on empty output.
    QVERIFY(reader.waitForFinished(20000));
    // On a non-zero exit, the interpreter's error text, such as a missing openpyxl, becomes the
    // failure message.
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    // The output splits into sheet names at index 0, column widths at 1, the header row at 2, then
    // one line per transaction in the order given to write; the trailing newline only adds an
    // empty last entry.
    const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("['Dados']"));
    // Only column A's width is checked, and only as starting with "12", so 12 and 12.7 both pass.
    QVERIFY(lines.at(1).startsWith(QLatin1String("12")));
    QStringList headers;
    for (const QString &cell : lines.at(2).split(QLatin1Char('\t')))
        headers << cell.section(QLatin1Char('|'), 0, 0);
    // Header text and order come from TransacoesExport::headers(), so renaming a header needs no
    // change here.
    QCOMPARE(headers, TransacoesExport::headers());
    const QStringList first = lines.at(3).split(QLatin1Char('\t'));
    // The "|n" suffix is openpyxl's numeric type: the order number and amount are stored as
    // numbers, not text that only looks numeric.
    QCOMPARE(first.at(0), QStringLiteral("1042|n"));
    QCOMPARE(first.at(1), QStringLiteral("1234.5|n"));
    // The readable label is exported, not the "CREDITO" code.
    QCOMPARE(first.at(2), QStringLiteral("Cartão de Crédito|s"));
    QCOMPARE(first.at(4), QStringLiteral("3|n"));
    // Local time in São Paulo, three hours behind UTC in March.
    QCOMPARE(first.at(6), QStringLiteral("05/03/2026 14:07:09|s"));
    // The NSU stays text ("|s") so its leading zeros survive; stored as a number, "000123" would
    // read back as 123.
    QCOMPARE(first.at(8), QStringLiteral("000123|s"));
    const QStringList second = lines.at(4).split(QLatin1Char('\t'));
    // A top-up has no order: its cell is empty.
    QCOMPARE(second.at(0), QStringLiteral("None|n"));
    // With no readable status in the record, the raw status is written exactly as received,
    // lowercase included.
    QCOMPARE(second.at(5), QStringLiteral("aprovado|s"));
    // 02:30 UTC, three hours back, becomes 23:30 on the previous local day, so the date column
    // must be converted along with the time.
    QCOMPARE(second.at(6), QStringLiteral("05/03/2026 23:30:00|s"));
}

void TestTransacoesExport::detailsOfATransaction_data()
{
    // Each row is a transaction record in server JSON and the exact list of values the details
    // view should show, in order.
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("values");
    const QJsonObject base{{QStringLiteral("id"), QStringLiteral("x")},
                           {QStringLiteral("rol"), 7},
                           {QStringLiteral("status"), QStringLiteral("ESTORNADO")},
                           {QStringLiteral("formaPagamento"), QStringLiteral("PIX")}};
    // Adds "metadados" as given. The rows below pass a string that holds JSON text, so the details
    // view has to parse that string itself.
    const auto with = [&base](const QJsonValue &metadata) {
        QJsonObject record = base;
        record.insert(QStringLiteral("metadados"), metadata);
        return record;
    };
    // The note is trimmed: " Troco para 100 " is shown as "Troco para 100".
    QTest::newRow("note from the metadata")
        << with(QStringLiteral(R"({"observacao": " Troco para 100 "})"))
        << QStringList{"x", "Pagamento de pedido", "7", "ESTORNADO", "PIX", "Troco para 100"};
    // A note of spaces only counts as no note and shows the dash.
    QTest::newRow("blank note") << with(QStringLiteral(R"({"observacao": "  "})"))
                                << QStringList{"x", "Pagamento de pedido", "7", "ESTORNADO", "PIX", "—"};
    // Metadata that does not parse as JSON shows the dash; no error reaches the view.
    QTest::newRow("metadata not JSON")
        << with(QStringLiteral("não é json"))
        << QStringList{"x", "Pagamento de pedido", "7", "ESTORNADO", "PIX", "—"};
    // Without "rol" the record is a top-up: the type reads "Recarga de saldo", the order reads
    // "Sem pedido", and with no metadata the last value also reads "Recarga de saldo".
    QJsonObject recarga = base;
    recarga.remove(QStringLiteral("rol"));
    // When "desStatus" is present it replaces the status code, so "Aprovado" is shown instead of
    // "ESTORNADO".
    recarga.insert(QStringLiteral("desStatus"), QStringLiteral("Aprovado"));
    QTest::newRow("top-up") << recarga << QStringList{"x",   "Recarga de saldo", "Sem pedido", "Aprovado",
                                                      "PIX", "Recarga de saldo"};
}

void TestTransacoesExport::detailsOfATransaction()
{
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, values);
    QStringList shown;
    // Only the value of each row is collected, so the comparison below also checks the row count
    // and order.
    for (const TransacaoDetalhes::Row &row : TransacaoDetalhes::rows(TransacaoPagamento::fromJson(record)))
        shown << row.value;
    QCOMPARE(shown, values);
}

// No widgets are created, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestTransacoesExport)
#include "tst_transacoesexport.moc"
