/*
 * Tests for the status pills and their colours. StatusTags maps each kind of status code to a
 * label, a colour variant and an icon name. The kinds are the active flag, the order and payment
 * situations, the delivery form, the client type and the price table type. StatusTagPalette gives
 * each variant its background, text and mark colours in the light and dark themes. The tests cover
 * every known code and the fallback for unknown ones, the empty inputs, and whether the variants
 * can be told apart.
 */
#include "components/StatusTagPalette.h"
#include "components/StatusTags.h"

#include <QTest>

using Variant = StatusTagSpec::Variant;

class TestStatusTags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables_data();
    void tables();
    void emptyDeliveryFormHasNoPill();
    void variantsHaveDistinctHuesInBothThemes();
};

void TestStatusTags::tables_data()
{
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("icon");
    // The row lambda decodes the C strings as UTF-8 so that accented labels compare correctly. The
    // variant is stored as an int column.
    const auto row = [](const char *name, const char *pill, const char *code, const char *label, Variant variant,
                        const char *icon) {
        QTest::newRow(name) << QString::fromUtf8(pill) << QString::fromUtf8(code) << QString::fromUtf8(label)
                            << int(variant) << QString::fromUtf8(icon);
    };
    row("active Y", "active", "Y", "Ativo", Variant::Success, "circle-check");
    row("active N", "active", "N", "Inativo", Variant::Danger, "circle-x");
    // The active check is case-sensitive: only "Y" reads as Ativo, and a lowercase "y" falls to
    // Inativo.
    row("active anything else", "active", "y", "Inativo", Variant::Danger, "circle-x");
    row("order E", "order", "E", "Estoque", Variant::Warning, "package");
    row("order S", "order", "S", "Saída", Variant::Success, "circle-check");
    row("order C", "order", "C", "Cancelado", Variant::Danger, "circle-x");
    // An unknown code becomes its own label, with the Neutral variant and no icon.
    row("order X falls back", "order", "X", "X", Variant::Neutral, "");
    row("payment P", "payment", "P", "Pendente", Variant::Warning, "clock");
    row("payment C", "payment", "C", "Concluído", Variant::Success, "credit-card");
    row("payment I", "payment", "I", "Incompleto", Variant::Orange, "clock");
    row("payment Z falls back", "payment", "Z", "Z", Variant::Neutral, "");
    row("delivery R", "delivery", "R", "Retirada", Variant::Info, "store");
    row("delivery E", "delivery", "E", "Entrega", Variant::Purple, "truck");
    row("delivery N falls back", "delivery", "N", "N", Variant::Neutral, "");
    row("client F", "client", "F", "Pessoa Física", Variant::Info, "user");
    row("client J", "client", "J", "Pessoa Jurídica", Variant::Purple, "building-2");
    row("price table A", "priceTable", "A", "Avulso", Variant::Info, "tag");
    row("price table C", "priceTable", "C", "Crédito", Variant::Purple, "coins");
    row("price table Q falls back", "priceTable", "Q", "Q", Variant::Neutral, "");
}

void TestStatusTags::tables()
{
    QFETCH(QString, pill);
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(int, variant);
    QFETCH(QString, icon);
    StatusTagSpec spec;
    if (pill == QLatin1String("active"))
        spec = StatusTags::activeStatus(code);
    else if (pill == QLatin1String("order"))
        spec = StatusTags::orderSituation(code);
    else if (pill == QLatin1String("payment"))
        spec = StatusTags::paymentSituation(code);
    else if (pill == QLatin1String("delivery"))
        spec = StatusTags::deliveryForm(code).value();
    else if (pill == QLatin1String("client"))
        spec = StatusTags::clientType(code);
    else
        spec = StatusTags::priceTableType(code);
    QCOMPARE(spec.label, label);
    QCOMPARE(int(spec.variant), variant);
    QCOMPARE(spec.icon, icon);
    QVERIFY(spec.showDot); // a pill without an icon shows its dot
}

void TestStatusTags::emptyDeliveryFormHasNoPill()
{
    // An empty delivery code gives no pill at all. activeStatus also accepts a QJsonValue, and an
    // undefined one reads as Inativo.
    QVERIFY(!StatusTags::deliveryForm(QString()));
    QCOMPARE(StatusTags::activeStatus(QJsonValue()).label, QStringLiteral("Inativo"));
}

void TestStatusTags::variantsHaveDistinctHuesInBothThemes()
{
    for (bool dark : {false, true}) {
        QSet<QRgb> marks;
        // The loop covers every variant value from 0 up to Neutral.
        for (int v = 0; v <= int(Variant::Neutral); ++v) {
            const auto colors = StatusTagPalette::colors(Variant(v), dark);
            // Marks are compared by rgb(), which leaves out the alpha channel.
            marks.insert(colors.mark.rgb());
            // Light: pale background with dark text; dark: faint background with light text.
            QCOMPARE(colors.background.lightness() > colors.text.lightness(), !dark);
            // Dark-theme backgrounds are partly transparent, while light-theme backgrounds are
            // opaque.
            QCOMPARE(colors.background.alphaF() < 1.0f, dark);
        }
        // Seven distinct marks, one for each variant in the loop, are expected in each theme.
        QCOMPARE(marks.size(), 7);
    }
}

QTEST_APPLESS_MAIN(TestStatusTags)
#include "tst_statustags.moc"
