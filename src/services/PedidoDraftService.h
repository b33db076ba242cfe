#pragma once

#include "services/PedidoDraft.h"

#include <QCoroTask>

class ApiConfig;
class HttpClient;

// The unfinished orders kept on the server (/api/PedidoDrafts). Failures are
// the caller's to handle: the order entry falls back to this machine.
class PedidoDraftService
{
public:
    PedidoDraftService(HttpClient &http, const ApiConfig &config);

    QCoro::Task<PedidoDraft> getDraft(int id);
    // The new draft's id; 0 when the answer names none.
    QCoro::Task<int> createDraft(PedidoDraft draft);
    QCoro::Task<> updateDraft(int id, PedidoDraft draft);
    QCoro::Task<QString> deleteDraft(int id);

    // The id in a creation's answer: draftId, data.draftId, draft_id,
    // data.draft_id, data.id, then id; 0 without one.
    static int draftId(const QJsonValue &answer);

private:
    QString url(const QString &suffix) const;

    HttpClient &m_http;
    const ApiConfig &m_config;
};
