/*
 * Finds which known record a JSON object is by checking that all of a record's marker keys are
 * present, and returns that record's field list for the JSON writer. The table is built once on
 * first use. Records are tried in table order and the first match wins.
 */
#include "api/FieldOrder.h"

#include <algorithm>

namespace FieldOrder {

namespace {

struct Record
{
    QStringList markers; // the keys that tell the record
    QStringList keys;    // its fields, in the server's order
};

const QList<Record> &records()
{
    // An address holds its customer's key too: it is told first.
    static const QList<Record> known{
        {{QStringLiteral("codEndereco"), QStringLiteral("logradouro")},
         {QStringLiteral("codEndereco"), QStringLiteral("codCliente"), QStringLiteral("logradouro"),
          QStringLiteral("numero"), QStringLiteral("bairro"), QStringLiteral("cidade"), QStringLiteral("uf"),
          QStringLiteral("complemento"), QStringLiteral("cep"), QStringLiteral("flgEnderecoPadrao"),
          QStringLiteral("isActive")}},
        {{QStringLiteral("codCliente"), QStringLiteral("nome")},
         {QStringLiteral("codCliente"), QStringLiteral("nome"), QStringLiteral("telefone"), QStringLiteral("celular"),
          QStringLiteral("email"), QStringLiteral("cpf"), QStringLiteral("cnpj"), QStringLiteral("flgTipoCliente"),
          QStringLiteral("creditos"), QStringLiteral("dtaNascimento"), QStringLiteral("isActive"),
          QStringLiteral("lstEnderecos"), QStringLiteral("lstTabelacoes")}},
    };
    return known;
}

} // namespace

const QStringList &of(const QJsonObject &object)
{
    // A static empty list, so the returned reference stays valid when nothing matches.
    static const QStringList none;
    // Example: {codEndereco, codCliente, logradouro, nome} matches the address record first,
    // because both of its markers are present.
    for (const Record &record : records()) {
        const bool matches = std::all_of(record.markers.cbegin(), record.markers.cend(),
                                         [&object](const QString &key) { return object.contains(key); });
        // The customer record needs codCliente and nome, so an address object, which holds
        // codCliente, reaches it only if it also has nome and lacks codEndereco or logradouro.
        if (matches)
            return record.keys;
    }
    return none;
}

} // namespace FieldOrder
