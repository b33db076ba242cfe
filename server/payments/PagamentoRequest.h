#pragma once

#include <QString>

class JsonFields;

// A checked charge or manual payment body; parsing throws HttpError 400.
struct PagamentoRequest
{
    qint64 rol = 0;
    qint64 valor = 0; // cents, above zero
    QString forma;
    int parcelas = 1;
    QString bandeira;
    QString observacao;

    static PagamentoRequest parse(const JsonFields &body);
};
