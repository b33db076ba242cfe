#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The single-letter flags of orders and pieces with the texts the server
// sends beside them, and the stage sequence of each service type.
namespace OrderCodes {

inline const QString kEstoque = QStringLiteral("E");
inline const QString kSaida = QStringLiteral("S");
inline const QString kCancelado = QStringLiteral("C");

inline const QString kPendente = QStringLiteral("P");
inline const QString kConcluido = QStringLiteral("C");
inline const QString kIncompleto = QStringLiteral("I");

inline const QString kRetirada = QStringLiteral("R");
inline const QString kEntrega = QStringLiteral("E");
inline const QString kNaoSeAplica = QStringLiteral("N");

inline const QString kStageReceived = QStringLiteral("R");
inline const QString kStageReady = QStringLiteral("P");

// Change types of the order's change log.
inline const QString kChangeStatus = QStringLiteral("STATUS_PEDIDO");
inline const QString kChangePayment = QStringLiteral("STATUS_PAGAMENTO");
inline const QString kChangeDelivery = QStringLiteral("STATUS_FORMA_ENTREGA");
inline const QString kChangeTotal = QStringLiteral("VALOR_TOTAL");

QString statusText(const QString &code);
QString paymentText(const QString &code);
QString deliveryText(const QString &code);
QString serviceText(const QString &code);
QString changeTypeText(const QString &type);
// Stage labels in "pt" (default) or "en"; the code itself when unknown.
QString stageText(const QString &code, const QString &language = QStringLiteral("pt"));

const QSet<QString> &serviceTypes();
const QSet<QString> &colours();
const QStringList &changeTypes();
const QStringList &stages();

// The stages a piece of this service type goes through, R first, P last.
QStringList stageSequence(const QString &serviceType);
// The stage after current; empty at the end or when current is not in the
// sequence.
QString nextStage(const QString &serviceType, const QString &current);

// Codes of the order status whose code or text contains the search text
// (ignoring case), for the order list's free search.
QStringList statusesMatching(const QString &text);

} // namespace OrderCodes
