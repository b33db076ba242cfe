/*
 * Checks the include graph of the source tree: every .h and .cpp under the source root is read,
 * each quoted include with a slash is reduced to its target folder, and violation() judges the
 * pair of folders. layerOf ranks folders bottom up, isSeam grants the single allowed
 * feature-to-feature include, and violation combines both into a reason or an empty string. The
 * data-driven test runs the same rules on folder names alone, so the rules are checked without the
 * tree. QTEST_APPLESS_MAIN suffices since nothing here needs an application object.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The folders of src/ in layers, bottom up. A file may include its own folder
// and the layers below it, never one above; a screen's folder includes the
// features and lower layers, never another screen's folder; a feature never
// includes another feature, but through the seams named in featureSeams().
class TestLayering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void includesPointDownwards();
    void rulesCatchWhatTheyShould_data();
    void rulesCatchWhatTheyShould();

private:
    static std::optional<int> layerOf(const QString &folder);
    static bool isSeam(const QString &fromFolder, const QString &toFolder);
    static QString violation(const QString &fromFolder, const QString &toFolder);
};

std::optional<int> TestLayering::layerOf(const QString &folder)
{
    static const QStringList layers{
        QStringLiteral("common"),   QStringLiteral("platform"),     QStringLiteral("formats"),
        QStringLiteral("api"),
        QStringLiteral("ui"),       QStringLiteral("session"),      QStringLiteral("components"),
        QStringLiteral("services"), QStringLiteral("features/*"), QStringLiteral("pages"),
        QStringLiteral("pages/*"),  QStringLiteral("app"),        QStringLiteral("host"),
        QStringLiteral(".")};
    // mid(9) and mid(6) skip exactly "features/" and "pages/", so a remaining slash means a folder
    // nested deeper than one level.
    if (folder.startsWith(QLatin1String("features/")) && !folder.mid(9).contains(QLatin1Char('/')))
        return layers.indexOf(QStringLiteral("features/*"));
    if (folder.startsWith(QLatin1String("pages/")) && !folder.mid(6).contains(QLatin1Char('/')))
        return layers.indexOf(QStringLiteral("pages/*"));
    // indexOf gives -1 for an unlisted folder, mapped to nullopt.
    const qsizetype index = layers.indexOf(folder);
    return index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index));
}

// The order details charge the order they show, so they open the charging
// dialog themselves; the charging dialog knows nothing of the details.
bool TestLayering::isSeam(const QString &fromFolder, const QString &toFolder)
{
    // Only this direction is a seam; the reverse include is still rejected.
    return fromFolder == QLatin1String("features/pedidoDetalhes") &&
           toFolder == QLatin1String("features/cobranca");
}

// Returns an empty string when the include is allowed, otherwise the reason. The order of checks
// matters: a folder including itself passes before any rank is looked up, and an unknown folder
// fails before ranks are compared. For example "ui" (4) to "session" (5) fails on 5 >= 4, while
// "session" to "ui" passes.
QString TestLayering::violation(const QString &fromFolder, const QString &toFolder)
{
    if (fromFolder == toFolder)
        return {};
    const std::optional<int> from = layerOf(fromFolder);
    const std::optional<int> to = layerOf(toFolder);
    if (!from || !to)
        return QStringLiteral("folder outside the layers");
    if (*from == *to && fromFolder.startsWith(QLatin1String("pages/")))
        return QStringLiteral("one screen includes another");
    if (*from == *to && fromFolder.startsWith(QLatin1String("features/")))
        return isSeam(fromFolder, toFolder) ? QString() : QStringLiteral("one feature includes another");
    // Using >= rejects an include into the same rank as well as into a higher one.
    if (*to >= *from)
        return QStringLiteral("includes a layer above or beside it");
    return {};
}

void TestLayering::includesPointDownwards()
{
    // QStringLiteral needs the SPINWELL_SOURCE_DIR macro to expand to a string literal.
    const QString root = QStringLiteral(SPINWELL_SOURCE_DIR);
    // Only quoted includes are matched, and MultilineOption lets ^ anchor at every line, so
    // angle-bracket includes and text in the middle of a line are ignored.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList problems;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // QFileInfo::path gives "." for a file at the root, which the layer list ranks on top.
        const QString folder = QFileInfo(relative).path();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        ++files;
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            if (!target.contains(QLatin1Char('/')))
                continue; // generated files and headers beside the file
            // Include targets are read as paths from the source root; "services/Foo.h" gives the
            // folder "services".
            const QString reason = violation(folder, QFileInfo(target).path());
            if (!reason.isEmpty())
                problems.append(QStringLiteral("%1 includes %2: %3").arg(relative, target, reason));
        }
    }
    // Guards against a wrong root, where no files would be read and the check would pass with
    // nothing checked.
    QVERIFY(files > 100);
    // All problems are collected first and reported together in one failure message.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestLayering::rulesCatchWhatTheyShould_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("screen to a feature") << "pages/clientes"
                                         << "features/clienteEditor" << true;
    QTest::newRow("screen to its context") << "pages/clientes"
                                           << "pages" << true;
    QTest::newRow("screen to another screen") << "pages/clientes"
                                              << "pages/pedidos" << false;
    QTest::newRow("feature to a screen") << "features/cobranca"
                                         << "pages/clientes" << false;
    QTest::newRow("feature to the screen context") << "features/cobranca"
                                                   << "pages" << false;
    QTest::newRow("feature to another feature") << "features/etiquetas"
                                                << "features/cobranca" << false;
    QTest::newRow("order details to charging") << "features/pedidoDetalhes"
                                               << "features/cobranca" << true;
    QTest::newRow("charging to order details") << "features/cobranca"
                                               << "features/pedidoDetalhes" << false;
    QTest::newRow("feature to services") << "features/cobranca"
                                         << "services" << true;
    QTest::newRow("components to the frame") << "components"
                                             << "app" << false;
    QTest::newRow("session to the ui kit") << "session"
                                           << "ui" << true;
    QTest::newRow("ui kit to session") << "ui"
                                       << "session" << false;
    QTest::newRow("frame to a screen") << "app"
                                       << "pages/clientes" << true;
    QTest::newRow("services to a screen") << "services"
                                          << "pages/clientes" << false;
    QTest::newRow("unknown folder") << "widgets"
                                    << "api" << false;
}

void TestLayering::rulesCatchWhatTheyShould()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    // A row is allowed exactly when violation gives no reason.
    QCOMPARE(violation(from, to).isEmpty(), allowed);
}

QTEST_APPLESS_MAIN(TestLayering)
#include "tst_layering.moc"
