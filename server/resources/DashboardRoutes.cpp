/*
 * Serves the dashboard summary for one month. refMes, which defaults to the current month, is
 * turned into a half-open UTC range. One leased connection then settles due ledger entries and
 * reads the kept counts of orders in progress and of active customers. It also sums the month's
 * approved non-SALDO payments by confirmation time and lists the newest orders. Only the revenue
 * depends on the month; the two counts and the recent orders are not filtered by it.
 */
#include "resources/DashboardRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/Router.h"
#include "orders/PedidoStore.h"
#include "payments/PaymentLedger.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/KeptCounts.h"
#include "platform/Money.h"
#include "platform/Sql.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace {
// How many of the newest orders the summary lists.
constexpr int kRecentOrders = 10;

// Runs a query that returns one value and gives its first column, or 0 when no row comes back.
qint64 count(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    QSqlQuery query = Sql::exec(db, statement, binds);
    return query.next() ? query.value(0).toLongLong() : 0;
}
} // namespace

DashboardRoutes::DashboardRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void DashboardRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/Dashboard/v1/resumo", Access::read({PageCatalog::kDashboard}),
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // Months are the shop's calendar months: the server's local time.
            QString refMes = QString::fromStdString(req.param("refMes")).trimmed();
            // The default comes from the injected Clock rather than the system clock, formatted as
            // yyyy-MM.
            if (refMes.isEmpty())
                refMes =
                    QDateTime::fromSecsSinceEpoch(m_clock.nowSeconds()).toString(QStringLiteral("yyyy-MM"));
            static const QRegularExpression format(QStringLiteral("^(\\d{4})-(\\d{2})$"));
            const QRegularExpressionMatch match = format.match(refMes);
            // The regex checks only the shape; QDate then rejects an impossible month, so a value
            // such as 13 or 00 gives an invalid date and the 400 below.
            const QDate first =
                match.hasMatch() ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), 1) : QDate();
            if (!first.isValid())
                throw HttpError::badRequest(QStringLiteral("refMes deve ter o formato AAAA-MM."));
            // Both bounds are local midnights converted to UTC with milliseconds, and the range is
            // half-open. addMonths(1) on the first of December rolls into January of the next
            // year.
            const QString from = QDateTime(first, QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);
            const QString to = QDateTime(first.addMonths(1), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);

            auto lease = m_database.lease();
            QSqlDatabase &db = lease.db();
            // Due settlements are applied before any figure is read, so the revenue sum sees the
            // ledger after them.
            PaymentLedger(db, caller.companyId, m_clock).settleDue();
            // Both counts are kept beside every change (KeptCounts).
            const qint64 inProgress =
                KeptCounts::read(db, KeptCounts::orders(caller.companyId, QStringLiteral("E")));
            // Money received in the month: approved payments and top-ups,
            // except payments from stored credit, whose money came in with
            // the top-up and is counted there.
            const qint64 revenue =
                count(db,
                      QStringLiteral(
                          "SELECT COALESCE(SUM(valor), 0) FROM transacoes_pagamento WHERE cod_empresa = ? "
                          "AND status = ? AND forma_pagamento <> 'SALDO'"
                          " AND dta_confirmacao >= ? AND dta_confirmacao < ?"),
                      {caller.companyId, PaymentLedger::kAprovado, from, to});
            const qint64 activeCustomers =
                KeptCounts::read(db, KeptCounts::customers(caller.companyId, QStringLiteral("Y")));
            // %1 is filled with PedidoStore's list columns so each row can be turned into JSON by
            // PedidoStore::listRow; rol DESC breaks ties between orders created at the same
            // instant.
            QSqlQuery recent = Sql::exec(
                db,
                QStringLiteral(
                    "SELECT %1 FROM pedidos p WHERE p.cod_empresa = ? ORDER BY p.created_at DESC, p.rol DESC "
                    "LIMIT ?")
                    .arg(PedidoStore::kListColumns),
                {caller.companyId, kRecentOrders});
            QJsonArray orders;
            while (recent.next())
                orders.append(PedidoStore::listRow(recent));
            // Revenue goes out through Money::toJson like other amounts, while the two counts are
            // sent as plain integers.
            ApiReply::ok(res,
                         QJsonObject{{"refMes", refMes},
                                     {"kpis", QJsonObject{{"pedidosEmAndamento", inProgress},
                                                          {"faturamentoMensal", Money::toJson(revenue)},
                                                          {"clientesAtivos", activeCustomers}}},
                                     {"pedidosRecentes", orders}},
                         QStringLiteral("Resumo carregado com sucesso."));
        });
}
