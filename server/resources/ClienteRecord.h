#pragma once

#include <QSqlQuery>
#include <QString>

class JsonWriter;

// The JSON of one customer record, as the single read answers it, written
// from the rows of whichever statement read it: the single read and the
// change feed read the same columns in the same order.
namespace ClienteRecord {

// The record's own columns on `clientes c`, in the order openRecord reads
// them.
QString columns();
constexpr int kColumnCount = 13;
// The address columns on `enderecos e` and the price-table link columns on
// `cliente_tabelacoes ct JOIN tabelacoes t`, in the order their writers read
// them, and the order in which a record lists each.
QString enderecoColumns();
QString linkColumns();
QString linkOrder();

// Opens the record object and writes its fields from the row's columns
// starting at `first`; the caller writes the two lists and closes it.
void openRecord(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first);
void writeEndereco(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first);
void writeLink(JsonWriter &out, qint64 codCliente, const QSqlQuery &row, int first);

} // namespace ClienteRecord
