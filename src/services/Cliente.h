#pragma once

#include "common/Money.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One address of a customer.
struct Endereco
{
    int codEndereco = 0;
    int codCliente = 0;
    QString logradouro;
    QString numero;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
    QString complemento;
    QString flgEnderecoPadrao = QStringLiteral("N");
    QString isActive = QStringLiteral("Y");

    static Endereco fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Endereco &) const = default;
};

// One price table linked to a customer.
struct ClienteTabelacao
{
    int codCliente = 0;
    int codTabelacao = 0;
    QString flgPadrao = QStringLiteral("N");
    QString desTabelacao;
    QString flgTipo;

    static ClienteTabelacao fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ClienteTabelacao &) const = default;
};

// A customer: a person ("F") or a company ("J") with its addresses, linked
// price tables and stored credit.
struct Cliente
{
    int codCliente = 0;
    QString nome;
    QString telefone;
    QString celular;
    QString email;
    QString cpf;
    QString cnpj;
    QString flgTipoCliente = QStringLiteral("F");
    Money creditos;
    QString dtaNascimento;
    QString isActive = QStringLiteral("Y");
    QList<Endereco> lstEnderecos;
    QList<ClienteTabelacao> lstTabelacoes;
    // A customer kept on this counter while the server was away: the key its
    // create waits under (no code yet).
    QByteArray pendingKey;

    static Cliente fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Cliente &) const = default;
};

// The label of a customer type code: "Pessoa Física" or "Pessoa Jurídica".
QString clienteTypeLabel(const QString &code);

Q_DECLARE_METATYPE(Cliente)
