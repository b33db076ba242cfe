#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class JsonFields;
class JsonWriter;

// One customer with its addresses and linked price tables: checking a body,
// writing it and reading it back whole.
class ClienteStore
{
public:
    struct Endereco
    {
        qint64 codEndereco = 0;
        QString logradouro, numero, bairro, cidade, uf, cep, complemento, flgEnderecoPadrao, isActive;
    };
    struct Link
    {
        qint64 codTabelacao = 0;
        QString flgPadrao;
    };
    struct Input
    {
        QString nome, telefone, celular, email, cpf, cnpj, flgTipoCliente, dtaNascimento, isActive;
        qint64 creditos = 0;
        std::optional<QList<Endereco>> enderecos; // none: leave the stored ones
        std::optional<QList<Link>> links;         // none: leave the stored ones
    };

    // Checks a create or update body; throws HttpError 400 on the first fault.
    static Input parse(const JsonFields &body, bool creating);

    ClienteStore(QSqlDatabase &db, qint64 companyId);

    qint64 create(const Input &input, const QString &by);
    // Replaces the record; the stored credit is kept (it moves only through
    // recorded payments). Addresses are matched by codEndereco.
    void update(qint64 codCliente, const Input &input, const QString &by);
    void remove(qint64 codCliente);
    // The whole record, written as it is read; throws 404 for a customer of
    // no or another company.
    void write(qint64 codCliente, JsonWriter &out);
    // The same record as an object, for answers that embed it.
    QJsonObject read(qint64 codCliente);
    void requireExists(qint64 codCliente);

private:
    void writeEnderecos(qint64 codCliente, const QList<Endereco> &enderecos);
    // create() on PostgreSQL.
    qint64 createInOneStatement(const Input &input, const QString &by);
    void insertEnderecos(qint64 codCliente, const QList<Endereco> &enderecos);
    void insertLinks(qint64 codCliente, const QList<Link> &links);

    QSqlDatabase &m_db;
    qint64 m_companyId;
};
