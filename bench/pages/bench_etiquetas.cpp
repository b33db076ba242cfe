// Run: QT_QPA_PLATFORM=offscreen ./bench_etiquetas
// One hundred labels, barcodes included, must render to a PDF within 1 s.
#include "features/etiquetas/EtiquetasPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTextStream>

// Builds one order of 100 lines from JSON, turns it into labels and prints them to a PDF seven
// times, then prints the median wall time. The program exits with 1 at the first print whose
// outcome is not Printed, before any median is printed.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QJsonArray lines;
    for (int item = 1; item <= 100; ++item)
        lines.append(QJsonObject{{"item", item},
                                 {"codProduto", item},
                                 {"desProduto", QStringLiteral("Camisa social %1").arg(item)},
                                 {"cor", "AZUL_MARINHO"},
                                 {"flgTipoServico", "LP"}});
    const Pedido pedido = Pedido::fromJson(QJsonObject{{"rol", 123456},
                                                       {"nomeCliente", "Maria Aparecida dos Santos"},
                                                       {"dtaPrazo", "2026-12-18T15:00:00.000Z"},
                                                       {"lstProdutos", lines}});
    // The labels are built once, outside the timed loop, so each run measures only the printing.
    const QList<EtiquetaPedido> labels = EtiquetaPedido::fromPedido(pedido);
    QTemporaryDir dir;
    QTextStream out(stdout);
    QList<qint64> runs;
    // With seven runs, index 7 / 2 = 3 after sorting is the fourth of seven, the median.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Every run prints to the same path inside the temporary directory, which goes away with
        // dir when main returns.
        const auto result =
            EtiquetasPrinter::print(labels, EtiquetaFormato::of(EtiquetaFormato::Tamanho::Media),
                                    PrintDestinations::pdfFile(dir.filePath(QStringLiteral("bench.pdf"))), nullptr);
        // The time is recorded before the outcome is checked, but a failed run returns at once, so
        // only runs that printed ever reach the median.
        runs.append(timer.elapsed());
        if (result.outcome != EtiquetasPrinter::Outcome::Printed) {
            out << "printing failed: " << result.error << Qt::endl;
            return 1;
        }
    }
    std::sort(runs.begin(), runs.end());
    out << "100 labels to PDF: median " << runs.at(runs.size() / 2) << " ms (goal: under 1000 ms)" << Qt::endl;
    return 0;
}
