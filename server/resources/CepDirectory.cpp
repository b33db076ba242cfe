/*
 * Answers postal-code lookups from a fixed, built-in table keyed by the eight digits without a
 * hyphen. A hit is returned as a JSON object with the fields of the public postal-code service. A
 * miss returns nullopt and leaves the answer to the caller.
 */
#include "resources/CepDirectory.h"

#include <QHash>

namespace CepDirectory {

namespace {
struct Entry
{
    QString logradouro;
    QString bairro;
    QString localidade;
    QString uf;
};

// The table is a function-local static, built once on first use and shared by every later call.
const QHash<QString, Entry> &entries()
{
    static const QHash<QString, Entry> table{
        {QStringLiteral("01001000"),
         {QStringLiteral("Praça da Sé"), QStringLiteral("Sé"), QStringLiteral("São Paulo"),
          QStringLiteral("SP")}},
        {QStringLiteral("01153000"),
         {QStringLiteral("Rua Vitorino Carmilo"), QStringLiteral("Barra Funda"), QStringLiteral("São Paulo"),
          QStringLiteral("SP")}},
        {QStringLiteral("01310100"),
         {QStringLiteral("Avenida Paulista"), QStringLiteral("Bela Vista"), QStringLiteral("São Paulo"),
          QStringLiteral("SP")}},
        {QStringLiteral("04538133"),
         {QStringLiteral("Avenida Brigadeiro Faria Lima"), QStringLiteral("Itaim Bibi"),
          QStringLiteral("São Paulo"), QStringLiteral("SP")}},
        {QStringLiteral("20010000"),
         {QStringLiteral("Rua Primeiro de Março"), QStringLiteral("Centro"), QStringLiteral("Rio de Janeiro"),
          QStringLiteral("RJ")}},
        {QStringLiteral("22021001"),
         {QStringLiteral("Avenida Atlântica"), QStringLiteral("Copacabana"), QStringLiteral("Rio de Janeiro"),
          QStringLiteral("RJ")}},
        {QStringLiteral("70150900"),
         {QStringLiteral("Praça dos Três Poderes"), QStringLiteral("Zona Cívico-Administrativa"),
          QStringLiteral("Brasília"), QStringLiteral("DF")}},
    };
    return table;
}
} // namespace

std::optional<QJsonObject> find(const QString &eightDigits)
{
    const auto it = entries().constFind(eightDigits);
    if (it == entries().cend())
        return std::nullopt;
    // The code is shown hyphenated after its fifth digit, so "01001000" becomes "01001-000". The
    // complemento field is always an empty string.
    return QJsonObject{{"cep", QString(eightDigits.left(5) + u'-' + eightDigits.mid(5))},
                       {"logradouro", it->logradouro},
                       {"complemento", QString()},
                       {"bairro", it->bairro},
                       {"localidade", it->localidade},
                       {"uf", it->uf}};
}

} // namespace CepDirectory
