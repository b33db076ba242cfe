#pragma once

#include <QList>
#include <QString>
#include <optional>

class JsonFields;

// A checked order body: the create request, or the replacement of PUT.
// Parsing throws HttpError 400 on the first fault, before anything is written.
struct PedidoInput
{
    struct Line
    {
        qint64 codProduto = 0; // 0: a weight lot
        QString marca, cor, descricaoCor, urlFoto, flgTipoServico;
        qint64 preco = 0;      // cents
        qint64 pesoGramas = 0; // weight lots only
        qint64 precoKg = 0;    // cents per kilogram, weight lots only
    };

    qint64 codCliente = 0;
    qint64 codEndereco = 0;
    qint64 codTabelacao = 0;
    QString flgFormaEntrega;
    QString dtaEmissao; // UTC ISO text; empty: now
    QString dtaPrazo;
    QString observacao;
    // Pieces first, in the order sent, then the weight lots; none on an
    // update that leaves the lines alone.
    std::optional<QList<Line>> lines;
    std::optional<qint64> valorTotal; // as sent, to be checked against the lines

    static PedidoInput parse(const JsonFields &body, bool creating);

    qint64 linesTotal() const;
};
