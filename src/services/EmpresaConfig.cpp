/*
 * Converts the company record to and from JSON, using the same key names both ways. fromJson fills
 * the fields in declaration order, and absent keys give zero or empty strings.
 */
#include "services/EmpresaConfig.h"

EmpresaConfig EmpresaConfig::fromJson(const QJsonObject &json)
{
    const auto text = [&json](const char *key) { return json.value(QLatin1String(key)).toString(); };
    return {json.value(QStringLiteral("id")).toInt(), text("nome"),  text("cnpj"),     text("endereco"), text("cidade"),
            text("uf"),                                text("telefone"), text("email"), text("logoUrl")};
}

QJsonObject EmpresaConfig::toJson() const
{
    return {{QStringLiteral("id"), id},           {QStringLiteral("nome"), nome},         {QStringLiteral("cnpj"), cnpj},
            {QStringLiteral("endereco"), endereco}, {QStringLiteral("cidade"), cidade}, {QStringLiteral("uf"), uf},
            {QStringLiteral("telefone"), telefone}, {QStringLiteral("email"), email},   {QStringLiteral("logoUrl"), logoUrl}};
}
