/*
 * Gives the column lists and the writers for one customer's JSON record, so that the single read
 * and the change feed produce the same JSON. A caller selects the lists in the order given, then
 * passes its query row and the index of the first of those columns. openRecord leaves the object
 * open for the caller to add lstEnderecos and lstTabelacoes and close it.
 */
#include "resources/ClienteRecord.h"

#include "http/JsonWriter.h"

#include <QVariant>

namespace ClienteRecord {

// Thirteen columns, the same as kColumnCount. openRecord reads them from first to first + 12.
QString columns()
{
    return QStringLiteral(
        "c.nome, c.telefone, c.celular, c.email, c.cpf, c.cnpj, c.flg_tipo_cliente, c.creditos,"
        " c.dta_nascimento, c.is_active, c.created_at, c.updated_at, c.updated_by");
}

QString enderecoColumns()
{
    return QStringLiteral("e.cod_endereco, e.logradouro, e.numero, e.bairro, e.cidade, e.uf, e.cep,"
                          " e.complemento, e.flg_endereco_padrao, e.is_active");
}

QString linkColumns()
{
    return QStringLiteral("ct.cod_tabelacao, ct.flg_padrao, t.des_tabelacao, t.flg_tipo");
}

// flg_padrao DESC puts "Y" before "N". The key at the end makes the order total.
QString linkOrder()
{
    // The default table first, then by name.
    return QStringLiteral("ct.flg_padrao DESC, t.des_tabelacao, ct.cod_tabelacao");
}

// Leaves the object open. creditos is read as an integer and written through amount().
void openRecord(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first)
{
    out.beginObject()
        .member("codCliente", codCliente)
        .member("nome", row.value(first).toString())
        .member("telefone", row.value(first + 1).toString())
        .member("celular", row.value(first + 2).toString())
        .member("email", row.value(first + 3).toString())
        .member("cpf", row.value(first + 4).toString())
        .member("cnpj", row.value(first + 5).toString())
        .member("flgTipoCliente", row.value(first + 6).toString())
        .key("creditos")
        .amount(row.value(first + 7).toLongLong())
        .member("dtaNascimento", row.value(first + 8).toString())
        .member("isActive", row.value(first + 9).toString())
        .member("createdAt", row.value(first + 10).toString())
        .member("updatedAt", row.value(first + 11).toString())
        .member("updatedBy", row.value(first + 12).toString());
}

// The address key is the first column. Unlike openRecord, this writer closes its object.
void writeEndereco(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first)
{
    out.beginObject()
        .member("codEndereco", row.value(first).toLongLong())
        .member("codCliente", codCliente)
        .member("logradouro", row.value(first + 1).toString())
        .member("numero", row.value(first + 2).toString())
        .member("bairro", row.value(first + 3).toString())
        .member("cidade", row.value(first + 4).toString())
        .member("uf", row.value(first + 5).toString())
        .member("cep", row.value(first + 6).toString())
        .member("complemento", row.value(first + 7).toString())
        .member("flgEnderecoPadrao", row.value(first + 8).toString())
        .member("isActive", row.value(first + 9).toString())
        .endObject();
}

// Reads four columns in the order of linkColumns.
void writeLink(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first)
{
    out.beginObject()
        .member("codCliente", codCliente)
        .member("codTabelacao", row.value(first).toLongLong())
        .member("flgPadrao", row.value(first + 1).toString())
        .member("desTabelacao", row.value(first + 2).toString())
        .member("flgTipo", row.value(first + 3).toString())
        .endObject();
}

} // namespace ClienteRecord
