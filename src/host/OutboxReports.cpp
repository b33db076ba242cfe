/*
 * Turns the outbox's background results into toasts. Both signals say whether a screen shows the
 * write, and only writes no screen shows are reported here. settled reads the server's answer once
 * more, so an answer that carries a failure still turns into a refusal, and each report's done
 * flag picks a success or an error toast.
 */
#include "host/OutboxReports.h"

#include "api/ApiError.h"
#include "api/Outbox.h"
#include "components/Toaster.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"

OutboxReports::OutboxReports(Outbox &outbox, Toaster &toaster, QObject *parent)
    : QObject(parent)
    , m_toaster(toaster)
{
    // A screen that shows the write tells its outcome itself.
    connect(&outbox, &Outbox::settled, this,
            [this](const OutboxEntry &entry, const QJsonValue &answer, bool shown) {
                if (!shown)
                    tell(settled(entry, answer));
            });
    connect(&outbox, &Outbox::refused, this, [this](const OutboxEntry &entry, const QString &message, bool shown) {
        if (!shown)
            tell(refused(entry, message));
    });
}

OutboxReports::Report OutboxReports::settled(const OutboxEntry &entry, const QJsonValue &answer)
{
    try {
        if (entry.kind == QLatin1String("pedido")) {
            const Pedido pedido = PedidoService::created(answer);
            // For example, provisional 3 with rol 1200 gives "Pedido provisório P-3 (summary)
            // registrado: ROL #1200", followed by the note on labels.
            if (entry.provisional > 0)
                return {true, tr("Pedido provisório P-%1 (%2) registrado: ROL #%3. As etiquetas já podem ser "
                                 "impressas em Pedidos.")
                                  .arg(entry.provisional)
                                  .arg(entry.summary)
                                  .arg(pedido.rol)};
            return {true, tr("%1 registrado: ROL #%2.").arg(entry.summary).arg(pedido.rol)};
        }
        if (entry.kind == QLatin1String("pagamento"))
            PagamentoService::registration(answer);
        else if (answer.toObject().value(QStringLiteral("success")) == QJsonValue(false))
            throw ApiError::server(answer.toObject().value(QStringLiteral("processMessage")).toString());
    } catch (const ApiError &error) {
        // Any ApiError raised while reading the answer, including the success false case above,
        // reports the write as refused with that error's message.
        return refused(entry, error.message());
    }
    return {true, tr("%1: confirmado pelo servidor.").arg(entry.summary)};
}

OutboxReports::Report OutboxReports::refused(const OutboxEntry &entry, const QString &message)
{
    // An empty message still gives readable text, as in "summary: recusado pelo servidor (sem
    // motivo informado)."
    const QString reason = message.isEmpty() ? tr("sem motivo informado") : message;
    return {false, tr("%1: recusado pelo servidor (%2).").arg(entry.summary, reason)};
}

void OutboxReports::tell(const Report &report)
{
    if (report.done)
        m_toaster.success(report.text);
    else
        m_toaster.error(report.text);
}
