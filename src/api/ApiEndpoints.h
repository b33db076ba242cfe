/*
 * Gathers the server's REST paths as string constants, one namespace per resource. A full address
 * is the base URL, then the group's BASE, then one of its paths, joined with nothing in between as
 * ApiConfig's getters do, so every path starts with "/". Paths that carry a key are inline
 * functions that splice it in through withKey; the rest are fixed strings. Several names share one
 * text, such as LIST and CREATE, or BY_ID, UPDATE and DELETE.
 */
#pragma once

#include <QString>

// The server's paths, grouped by resource. Each path is relative to its
// group's BASE; a path that takes a key is a function of it.
namespace ApiEndpoints {

// Concatenates before, key and after with no percent-encoding or separator added, so the literal
// pieces carry their own slashes; withKey("/v1/", "42", "/status") gives "/v1/42/status".
inline QString withKey(const char *before, const QString &key, const char *after = "")
{
    return QLatin1String(before) + key + QLatin1String(after);
}

namespace CLIENTES {
// Declared inline, so each constant is one object shared by every file that includes this header
// rather than a copy per file.
inline const QString BASE = QStringLiteral("/api/Clientes");
inline const QString LIST = QStringLiteral("/v1");
inline const QString CREATE = QStringLiteral("/v1");
inline QString BY_ID(const QString &id) { return withKey("/v1/", id); }
inline const QString QUERY_FOR_FILTER = QStringLiteral("/v1/queryForFilter");
// The customers changed or removed since a change number (desde, limite).
inline const QString ALTERACOES = QStringLiteral("/v1/alteracoes");
} // namespace CLIENTES

namespace PEDIDO_DRAFTS {
inline const QString BASE = QStringLiteral("/api/PedidoDrafts");
inline const QString LIST = QStringLiteral("/v1");
inline QString BY_ID(const QString &id) { return withKey("/v1/", id); }
} // namespace PEDIDO_DRAFTS

namespace PEDIDOS {
inline const QString BASE = QStringLiteral("/api/Pedidos");
inline const QString LIST = QStringLiteral("/v1");
// The key here is the order's rol; BY_ID("15") is "/v1/15" under /api/Pedidos.
inline QString BY_ID(const QString &rol) { return withKey("/v1/", rol); }
inline const QString PROXIMO_ROL = QStringLiteral("/v1/proximoRol");
inline QString ENTREGAS(const QString &rol) { return withKey("/v1/", rol, "/entregas"); }
// These two put the key after a named segment instead of directly after "/v1/":
// TIMELINE_RESUMIDA("15") is "/v1/obterTimelineResumida/15".
inline QString TIMELINE_RESUMIDA(const QString &rol) { return withKey("/v1/obterTimelineResumida/", rol); }
inline QString HISTORICO(const QString &rol) { return withKey("/v1/obterHistoricoPedido/", rol); }
inline QString UPDATE_STATUS(const QString &rol) { return withKey("/v1/", rol, "/status"); }
inline QString UPDATE_DELIVERY(const QString &rol) { return withKey("/v1/", rol, "/delivery"); }
inline QString UPDATE_PAYMENT(const QString &rol) { return withKey("/v1/", rol, "/payment"); }
} // namespace PEDIDOS

namespace PEDIDOS_PRODUTOS {
inline const QString BASE = QStringLiteral("/api/PedidosProdutos");
inline QString ETAPA_ITEM(const QString &rol, const QString &item)
{
    // Two keys: the second is appended after withKey's result, so ETAPA_ITEM("15", "3") gives
    // "/v1/15/item/3/etapa".
    return withKey("/v1/", rol, "/item/") + item + QLatin1String("/etapa");
}
inline QString ETAPA_PEDIDO(const QString &rol) { return withKey("/v1/", rol, "/etapa"); }
inline const QString CONFIG = QStringLiteral("/v1/etapas/config");
} // namespace PEDIDOS_PRODUTOS

namespace PRODUTOS {
inline const QString BASE = QStringLiteral("/api/Produtos");
inline const QString LIST = QStringLiteral("/v1");
inline QString BY_ID(const QString &id) { return withKey("/v1/", id); }
inline const QString CREATE = QStringLiteral("/v1");
inline QString UPDATE(const QString &id) { return withKey("/v1/", id); }
inline QString DELETE(const QString &id) { return withKey("/v1/", id); }
} // namespace PRODUTOS

namespace USUARIOS {
inline const QString BASE = QStringLiteral("/api/Usuarios");
inline const QString LIST = QStringLiteral("/v1");
inline const QString CREATE = QStringLiteral("/v1");
inline QString BY_ID(const QString &id) { return withKey("/v1/", id); }
} // namespace USUARIOS

namespace PERMISSOES {
inline const QString BASE = QStringLiteral("/api/Permissoes");
inline const QString LIST = QStringLiteral("/v1");
// Same "/v1/<key>" shape as the BY_ID paths of other groups.
inline QString BY_USUARIO(const QString &id) { return withKey("/v1/", id); }
} // namespace PERMISSOES

namespace TABELACOES {
inline const QString BASE = QStringLiteral("/api/Tabelacoes");
inline const QString LIST = QStringLiteral("/v1");
inline QString BY_ID(const QString &id) { return withKey("/v1/", id); }
inline const QString CREATE = QStringLiteral("/v1");
inline QString UPDATE(const QString &id) { return withKey("/v1/", id); }
inline QString DELETE(const QString &id) { return withKey("/v1/", id); }
// UPDATE_PRODUTOS("5") gives "/v1/AtualizarProdutos/5", a path apart from UPDATE's "/v1/5".
inline QString UPDATE_PRODUTOS(const QString &id) { return withKey("/v1/AtualizarProdutos/", id); }
inline const QString QUERY_FOR_FILTER = QStringLiteral("/v1/queryForFilter");
} // namespace TABELACOES

namespace AUTH {
inline const QString BASE = QStringLiteral("/api/Auth");
inline const QString LOGIN = QStringLiteral("/v1/login");
inline const QString VALIDATE = QStringLiteral("/v1/validate");
inline const QString REFRESH = QStringLiteral("/v1/refresh");
inline const QString LOGOUT = QStringLiteral("/v1/logout");
} // namespace AUTH

namespace TRANSACOES_PAGAMENTO {
inline const QString BASE = QStringLiteral("/api/Pagamentos");
inline const QString LIST = QStringLiteral("/v1");
} // namespace TRANSACOES_PAGAMENTO

namespace DASHBOARD {
inline const QString BASE = QStringLiteral("/api/Dashboard");
inline const QString RESUMO = QStringLiteral("/v1/resumo");
} // namespace DASHBOARD

namespace STORAGE {
inline const QString BASE = QStringLiteral("/api/Storage");
// The only path without a "/v1" segment: BASE plus UPLOAD is "/api/Storage/upload".
inline const QString UPLOAD = QStringLiteral("/upload");
} // namespace STORAGE

} // namespace ApiEndpoints
