/*
 * Picks the new record's id out of a finished write's answer according to the write's kind:
 * ClienteService::createdId for cliente, the parsed rol for pedido.
 */
#include "services/OutboxRecords.h"

#include "api/ApiError.h"
#include "platform/OutboxStore.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"

std::optional<qint64> outboxRecordId(const OutboxEntry &done, const QJsonValue &answer)
{
    if (done.kind == QLatin1String("cliente"))
        return ClienteService::createdId(answer);
    if (done.kind == QLatin1String("pedido")) {
        // A pedido answer that fails to parse, or has a rol of zero or less, gives no id instead
        // of throwing; any other kind also gives none.
        try {
            const int rol = PedidoService::created(answer).rol;
            if (rol > 0)
                return rol;
        } catch (const ApiError &) {
        }
    }
    return std::nullopt;
}
