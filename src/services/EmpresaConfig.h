/*
 * Holds the company's details as one flat value, with JSON conversion and field-by-field equality.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// The company's own details, one record per company.
struct EmpresaConfig
{
    int id = 0;
    QString nome;
    QString cnpj;
    QString endereco;
    QString cidade;
    QString uf;
    QString telefone;
    QString email;
    QString logoUrl;

    static EmpresaConfig fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const EmpresaConfig &) const = default;
};
