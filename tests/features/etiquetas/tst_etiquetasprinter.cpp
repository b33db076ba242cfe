/*
 * Checks EtiquetasPrinter::print and EtiquetaPainter on the three labels built by threePieces.
 * onePagePerLabel prints through a destination set up like the system dialog leaves the printer.
 * It then uses the external tools pdfinfo, pdftoppm, pdftotext and zbarimg through run to check
 * the page count, each page's size in points, the decoded barcode and the printed text.
 * cancelledPrintPrintsNothing expects Cancelled when the destination returns false. The
 * thermal-printer test paints one label into an image at 203 or 300 dpi and inspects one row of
 * bars pixel by pixel.
 */
#include "features/etiquetas/EtiquetaPainter.h"
#include "features/etiquetas/EtiquetasPrinter.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Labels printed to PDF: one page per label at exactly the label's size,
// each page's barcode decoding to "{rol}-{item}".
class TestEtiquetasPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onePagePerLabel_data();
    void onePagePerLabel();
    void cancelledPrintPrintsNothing();
    void barsAreWholeDotsOnAThermalPrinter_data();
    void barsAreWholeDotsOnAThermalPrinter();

private:
    // Runs an external tool and returns its standard output.
    static QString run(const QString &program, const QStringList &arguments);
};

namespace {
// No line carries an "item" key, so the barcodes are 4821-01, 4821-02 and 4821-03, and the
// deadline is expected to print as "Prazo: 18/12".
QList<EtiquetaPedido> threePieces()
{
    return EtiquetaPedido::fromPedido(Pedido::fromJson(QJsonDocument::fromJson(R"({
        "rol": 4821, "nomeCliente": "Maria Aparecida dos Santos Oliveira", "dtaPrazo": "2026-12-18T15:00:00.000Z",
        "lstProdutos": [
            {"codProduto": 4, "desProduto": "Camisa Social Manga Longa", "cor": "BRANCO", "flgTipoServico": "LS"},
            {"codProduto": 7, "desProduto": "Calça", "cor": "AZUL_MARINHO", "flgTipoServico": "SE"},
            {"codProduto": 9, "desProduto": "Vestido de Festa", "flgTipoServico": "LP"}]})")
                                                              .object()));
}
} // namespace

QString TestEtiquetasPrinter::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false on a 30 s timeout and also when the program could not start, so
    // both cases return an empty string and the caller's comparison fails. Standard error is never
    // read.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestEtiquetasPrinter::onePagePerLabel_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("widthPt");
    QTest::addColumn<double>("heightPt");
    using T = EtiquetaFormato::Tamanho;
    // Points are mm / 25.4 * 72: 50 mm gives 141.73 pt and 25 mm gives 70.87 pt.
    QTest::newRow("50 x 25 mm") << int(T::Pequena) << 141.73 << 70.87;
    QTest::newRow("60 x 30 mm") << int(T::Media) << 170.08 << 85.04;
    QTest::newRow("80 x 40 mm") << int(T::Grande) << 226.77 << 113.39;
}

void TestEtiquetasPrinter::onePagePerLabel()
{
    QFETCH(int, size);
    QFETCH(double, widthPt);
    QFETCH(double, heightPt);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etiquetas.pdf"));
    const QList<EtiquetaPedido> labels = threePieces();
    // The printer as the system print dialog leaves it: its default paper,
    // with margins, and the file the user chose.
    const PrintDestination likeTheDialog = [pdf](QPrinter &printer, QWidget *) {
        // Letter paper with 6.35 mm margins and fullPage off: print must override all of these for
        // the pages to come out at the label's exact size.
        printer.setFullPage(false);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    const auto result = EtiquetasPrinter::print(labels, EtiquetaFormato::of(EtiquetaFormato::Tamanho(size)),
                                                likeTheDialog, nullptr);
    QCOMPARE(result.outcome, EtiquetasPrinter::Outcome::Printed);

    // Passing a page range makes pdfinfo print one "Page N size" line per page instead of a single
    // size.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("99"), pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    const QRegularExpression pageSize(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    int pages = 0;
    for (auto match = pageSize.globalMatch(info); match.hasNext(); ++pages) {
        const QRegularExpressionMatch page = match.next();
        // A 0.5 pt tolerance absorbs rounding in pdfinfo's output.
        QVERIFY2(qAbs(page.captured(1).toDouble() - widthPt) < 0.5, qPrintable(page.captured(0)));
        QVERIFY2(qAbs(page.captured(2).toDouble() - heightPt) < 0.5, qPrintable(page.captured(0)));
    }
    // Counting the size lines checks that every one of the three pages was compared, not just the
    // first.
    QCOMPARE(pages, 3);

    for (int page = 1; page <= 3; ++page) {
        const QString prefix = dir.filePath(QStringLiteral("page%1").arg(page));
        // Renders one page at 300 dpi. -singlefile writes prefix.png with no page-number suffix,
        // which is the name zbarimg reads next.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
        const QString decoded =
            run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), prefix + ".png"}).trimmed();
        QCOMPARE(decoded, labels.at(page - 1).codigoBarras());

        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page),
                                                               QStringLiteral("-l"), QString::number(page),
                                                               QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The ROL is letter-spaced, so the extracted text spreads it out.
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("ROL#4821")), qPrintable(text));
        // The item is printed zero-padded, e.g. page 1 shows "ITEM 01".
        QVERIFY2(text.contains(QStringLiteral("ITEM 0%1").arg(page)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Prazo: 18/12")), qPrintable(text));
    }
}

void TestEtiquetasPrinter::cancelledPrintPrintsNothing()
{
    // No PDF path is ever set, so nothing can be written.
    const auto result = EtiquetasPrinter::print(threePieces(), EtiquetaFormato::of(EtiquetaFormato::Tamanho::Media),
                                                [](QPrinter &, QWidget *) { return false; }, nullptr);
    QCOMPARE(result.outcome, EtiquetasPrinter::Outcome::Cancelled);
}

void TestEtiquetasPrinter::barsAreWholeDotsOnAThermalPrinter_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("203 dpi") << 203;
    QTest::newRow("300 dpi") << 300;
}

void TestEtiquetasPrinter::barsAreWholeDotsOnAThermalPrinter()
{
    QFETCH(int, dpi);
    const EtiquetaFormato format = EtiquetaFormato::of(EtiquetaFormato::Tamanho::Pequena);
    const EtiquetaPedido label = threePieces().first();
    // sizePx is in 96-dpi pixels, so scaling by dpi/96 lands on printer dots; at 203 dpi the scale
    // is about 2.115. The image size is rounded up to whole dots.
    const QSizeF px = EtiquetaPainter::sizePx(format);
    const double scale = dpi / 96.0;
    QImage dots(qCeil(px.width() * scale), qCeil(px.height() * scale), QImage::Format_RGB32);
    dots.fill(Qt::white);
    {
        QPainter painter(&dots);
        painter.scale(scale, scale);
        EtiquetaPainter::paint(painter, label, format, EtiquetaPainter::Medium::Print);
    }
    // Every run across the bars is black or white, never grey, and as wide
    // as a whole number of the narrowest bar.
    // Inside the label's margin, away from its border.
    const int from = qCeil(format.margemMm * dpi / 25.4);
    const int to = dots.width() - from;
    int barsRow = -1;
    QList<int> runs;
    // Scans from the middle row downward and takes the first row with at least 20 black runs as
    // the barcode row. The barsRow < 0 condition stops the scan there.
    for (int y = dots.height() / 2; y < dots.height() && barsRow < 0; ++y) {
        QList<int> found;
        int run = 0;
        bool black = false;
        // A black run is only recorded when a white pixel ends it. The white run before the first
        // bar and a black run reaching `to` are not recorded.
        for (int x = from; x < to; ++x) {
            const bool dark = qGray(dots.pixel(x, y)) < 128;
            if (dark == black) {
                ++run;
                continue;
            }
            if (black)
                found << run;
            black = dark;
            run = 1;
        }
        if (found.size() >= 20) {
            barsRow = y;
            runs = found;
        }
    }
    QVERIFY(barsRow >= 0);
    // Every pixel across the bar row must be pure black or pure white, so no bar edge falls
    // between two dots.
    for (int x = from; x < to; ++x) {
        const int gray = qGray(dots.pixel(x, barsRow));
        QVERIFY2(gray == 0 || gray == 255, qPrintable(QStringLiteral("grey %1 at %2").arg(gray).arg(x)));
    }
    // The narrowest black run is taken as the module; a run of 4 passes with module 2, but 5
    // fails.
    const int module = *std::min_element(runs.begin(), runs.end());
    for (int run : std::as_const(runs))
        QVERIFY2(run % module == 0, qPrintable(QStringLiteral("bar of %1 dots, module %2").arg(run).arg(module)));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("etiqueta.png"));
    // Saving and decoding checks that the dot-aligned rendering still scans to the label's
    // barcode.
    QVERIFY(dots.save(png));
    QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png}).trimmed(),
             label.codigoBarras());
}

QTEST_MAIN(TestEtiquetasPrinter)
#include "tst_etiquetasprinter.moc"
