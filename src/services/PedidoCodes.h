#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The order code tables: each flag's text, with the rule every reader shares
// for codes a table lacks (the server's description of it, else the code).
namespace PedidoCodes {

// flgSituacaoPedido: "E" Estoque, "S" Saída, "C" Cancelado.
QString situacaoPedido(const QString &code, const QString &serverText = {});
// flgSituacaoPagamento: "P" Pendente, "C" Concluído, "I" Incompleto.
QString situacaoPagamento(const QString &code, const QString &serverText = {});
// flgFormaEntrega / flgTipoEntrega: "R" Retirada, "E" Entrega, "N" Não se aplica.
QString formaEntrega(const QString &code, const QString &serverText = {});
// flgTipoServico as the order screens write it; the server's text wins where
// it is given, and a missing code is "LS".
QString tipoServico(const QString &code, const QString &serverText = {});
// The same as the service receipt writes it (with the accent of "Água").
QString tipoServicoRecibo(const QString &code, const QString &serverText = {});
// tipoAlteracao of the change log.
QString tipoAlteracao(const QString &code, const QString &serverText = {});

// The codes of each table, in table order (the list filters offer them).
QStringList situacaoPedidoCodes();
QStringList situacaoPagamentoCodes();
QStringList formaEntregaCodes();

// The statuses an order may move to from its status, in the order offered.
QStringList nextStatuses(const QString &from);

// A change's value (valorAtual, valorAnterior, valorNovo) shown through the
// table of its type; totals as money; "—" when empty.
QString changeValue(const QString &tipoAlteracao, const QString &value);

struct CorPeca
{
    QString code;
    QString label;
    QString swatch; // #RRGGBB
};
// The garment colours in their fixed order.
const QList<CorPeca> &coresPeca();
// "Azul Claro" for "AZUL_CLARO"; an unknown code as it is.
QString corPeca(const QString &code);

// "#000123": the ROL padded to six digits.
QString rolPadded(int rol);

} // namespace PedidoCodes
