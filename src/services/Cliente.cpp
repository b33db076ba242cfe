/*
 * Converts customers, their addresses and their price-table links between the server's JSON and
 * plain structs, using JSON keys that match the struct field names. Reading is lenient: a missing
 * or wrongly typed member becomes an empty string or zero, and flags get a default instead.
 * Writing emits every field, so a round trip fills in those defaults.
 */
#include "services/Cliente.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {
QString text(const QJsonObject &json, const char *key)
{
    // A missing or non-string member yields an empty string.
    return json.value(QLatin1String(key)).toString();
}
int number(const QJsonObject &json, const char *key)
{
    // A missing or non-numeric member reads as 0, as does a number that is not a whole int.
    return json.value(QLatin1String(key)).toInt();
}
QString flag(const QJsonObject &json, const char *key, const QString &fallback)
{
    // An empty string counts as absent too; for example, flgTipoCliente "" reads as F.
    const QString value = text(json, key);
    return value.isEmpty() ? fallback : value;
}
} // namespace

Endereco Endereco::fromJson(const QJsonObject &json)
{
    // Values are given by position, so they must stay in the order Endereco takes them.
    return {number(json, "codEndereco"),
            number(json, "codCliente"),
            text(json, "logradouro"),
            text(json, "numero"),
            text(json, "bairro"),
            text(json, "cidade"),
            text(json, "uf"),
            text(json, "cep"),
            text(json, "complemento"),
            flag(json, "flgEnderecoPadrao", QStringLiteral("N")),
            flag(json, "isActive", QStringLiteral("Y"))};
}

QJsonObject Endereco::toJson() const
{
    // Written back with the defaults applied on reading; for example, an address read without
    // isActive is sent with Y.
    return {{QStringLiteral("codEndereco"), codEndereco},
            {QStringLiteral("codCliente"), codCliente},
            {QStringLiteral("logradouro"), logradouro},
            {QStringLiteral("numero"), numero},
            {QStringLiteral("bairro"), bairro},
            {QStringLiteral("cidade"), cidade},
            {QStringLiteral("uf"), uf},
            {QStringLiteral("cep"), cep},
            {QStringLiteral("complemento"), complemento},
            {QStringLiteral("flgEnderecoPadrao"), flgEnderecoPadrao},
            {QStringLiteral("isActive"), isActive}};
}

ClienteTabelacao ClienteTabelacao::fromJson(const QJsonObject &json)
{
    // Positional like Endereco::fromJson; flgTipo has no default and stays empty when absent.
    return {number(json, "codCliente"), number(json, "codTabelacao"),
            flag(json, "flgPadrao", QStringLiteral("N")), text(json, "desTabelacao"), text(json, "flgTipo")};
}

QJsonObject ClienteTabelacao::toJson() const
{
    return {{QStringLiteral("codCliente"), codCliente},
            {QStringLiteral("codTabelacao"), codTabelacao},
            {QStringLiteral("flgPadrao"), flgPadrao},
            {QStringLiteral("desTabelacao"), desTabelacao},
            {QStringLiteral("flgTipo"), flgTipo}};
}

Cliente Cliente::fromJson(const QJsonObject &json)
{
    Cliente cliente;
    cliente.codCliente = number(json, "codCliente");
    cliente.nome = text(json, "nome");
    cliente.telefone = text(json, "telefone");
    cliente.celular = text(json, "celular");
    cliente.email = text(json, "email");
    cliente.cpf = text(json, "cpf");
    cliente.cnpj = text(json, "cnpj");
    cliente.flgTipoCliente = flag(json, "flgTipoCliente", QStringLiteral("F"));
    cliente.creditos = Money::fromJson(json.value(QStringLiteral("creditos")));
    cliente.dtaNascimento = text(json, "dtaNascimento");
    cliente.isActive = flag(json, "isActive", QStringLiteral("Y"));
    // A missing or non-array list reads as empty, and a non-object element still yields an entry
    // with all defaults.
    for (const QJsonValue &address : json.value(QStringLiteral("lstEnderecos")).toArray())
        cliente.lstEnderecos.append(Endereco::fromJson(address.toObject()));
    for (const QJsonValue &link : json.value(QStringLiteral("lstTabelacoes")).toArray())
        cliente.lstTabelacoes.append(ClienteTabelacao::fromJson(link.toObject()));
    return cliente;
}

QJsonObject Cliente::toJson() const
{
    QJsonArray addresses;
    for (const Endereco &address : lstEnderecos)
        addresses.append(address.toJson());
    QJsonArray links;
    for (const ClienteTabelacao &link : lstTabelacoes)
        links.append(link.toJson());
    // Both lists are always written, empty arrays included, so every key reaches the server.
    return {{QStringLiteral("codCliente"), codCliente},
            {QStringLiteral("nome"), nome},
            {QStringLiteral("telefone"), telefone},
            {QStringLiteral("celular"), celular},
            {QStringLiteral("email"), email},
            {QStringLiteral("cpf"), cpf},
            {QStringLiteral("cnpj"), cnpj},
            {QStringLiteral("flgTipoCliente"), flgTipoCliente},
            {QStringLiteral("creditos"), creditos.toJson()},
            {QStringLiteral("dtaNascimento"), dtaNascimento},
            {QStringLiteral("isActive"), isActive},
            {QStringLiteral("lstEnderecos"), addresses},
            {QStringLiteral("lstTabelacoes"), links}};
}

// Unknown codes, including an empty one, are shown as given rather than mapped.
QString clienteTypeLabel(const QString &code)
{
    if (code == QLatin1String("F"))
        return QCoreApplication::translate("Cliente", "Pessoa Física");
    if (code == QLatin1String("J"))
        return QCoreApplication::translate("Cliente", "Pessoa Jurídica");
    return code;
}
