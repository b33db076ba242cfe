/*
 * Turns status codes into pill specs through small tables of code, label, variant and icon.
 * QT_TRANSLATE_NOOP marks the labels for translation tools, and lookUp translates them in the
 * "StatusTags" context when a code is found. A code missing from its table becomes a neutral pill
 * that shows the code itself with a dot and no icon.
 */
#include "components/StatusTags.h"

#include <QCoreApplication>

namespace StatusTags {

namespace {

using Variant = StatusTagSpec::Variant;

struct Row
{
    // The fields are plain C strings, compared and converted through QLatin1String, so codes and
    // icon names must be Latin-1.
    const char *code;
    const char *label;
    Variant variant;
    const char *icon;
};

QString translate(const char *text)
{
    return QCoreApplication::translate("StatusTags", text);
}

// Deducing N from the array reference lets the range-for walk any table without a separate size.
template<std::size_t N>
StatusTagSpec lookUp(const Row (&table)[N], const QString &code)
{
    for (const Row &row : table) {
        // The comparison is exact and case-sensitive, and the first matching row wins.
        if (code == QLatin1String(row.code))
            return {translate(row.label), row.variant, QLatin1String(row.icon), true};
    }
    return {code, Variant::Neutral, QString(), true};
}

// A letter means different things in different tables: "C" here is Cancelado but in paymentRows it
// is Concluído, so each function must look in its own table.
const Row orderRows[] = {
    {"E", QT_TRANSLATE_NOOP("StatusTags", "Estoque"), Variant::Warning, "package"},
    {"S", QT_TRANSLATE_NOOP("StatusTags", "Saída"), Variant::Success, "circle-check"},
    {"C", QT_TRANSLATE_NOOP("StatusTags", "Cancelado"), Variant::Danger, "circle-x"},
};
const Row paymentRows[] = {
    {"P", QT_TRANSLATE_NOOP("StatusTags", "Pendente"), Variant::Warning, "clock"},
    {"C", QT_TRANSLATE_NOOP("StatusTags", "Concluído"), Variant::Success, "credit-card"},
    {"I", QT_TRANSLATE_NOOP("StatusTags", "Incompleto"), Variant::Orange, "clock"},
};
const Row deliveryRows[] = {
    {"R", QT_TRANSLATE_NOOP("StatusTags", "Retirada"), Variant::Info, "store"},
    {"E", QT_TRANSLATE_NOOP("StatusTags", "Entrega"), Variant::Purple, "truck"},
};
const Row clientRows[] = {
    {"F", QT_TRANSLATE_NOOP("StatusTags", "Pessoa Física"), Variant::Info, "user"},
    {"J", QT_TRANSLATE_NOOP("StatusTags", "Pessoa Jurídica"), Variant::Purple, "building-2"},
};
const Row priceTableRows[] = {
    {"A", QT_TRANSLATE_NOOP("StatusTags", "Avulso"), Variant::Info, "tag"},
    {"C", QT_TRANSLATE_NOOP("StatusTags", "Crédito"), Variant::Purple, "coins"},
};

} // namespace

StatusTagSpec activeStatus(const QJsonValue &isActive)
{
    // Only a JSON string equal to "Y" is active; a boolean true, a number or null gives Inativo.
    if (isActive.isString() && isActive.toString() == QLatin1String("Y"))
        return {translate(QT_TRANSLATE_NOOP("StatusTags", "Ativo")), Variant::Success, QStringLiteral("circle-check"), true};
    return {translate(QT_TRANSLATE_NOOP("StatusTags", "Inativo")), Variant::Danger, QStringLiteral("circle-x"), true};
}

StatusTagSpec orderSituation(const QString &code)
{
    return lookUp(orderRows, code);
}

StatusTagSpec paymentSituation(const QString &code)
{
    return lookUp(paymentRows, code);
}

std::optional<StatusTagSpec> deliveryForm(const QString &code)
{
    // An empty code yields no pill rather than a neutral pill with an empty label.
    if (code.isEmpty())
        return std::nullopt;
    return lookUp(deliveryRows, code);
}

StatusTagSpec clientType(const QString &code)
{
    return lookUp(clientRows, code);
}

StatusTagSpec priceTableType(const QString &code)
{
    return lookUp(priceTableRows, code);
}

} // namespace StatusTags
