#pragma once

#include "services/PedidoDraft.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <optional>

class KeyValueStore;
class NovoPedidoForm;
class PedidoDraftService;

// Keeps the order being entered as a draft: saved a second after the last
// change, on the server while it takes drafts and on this machine otherwise;
// found again when the screen opens and offered back. Saves run one at a
// time, each with the latest state, so one unfinished order never makes two
// server drafts.
class PedidoDraftKeeper final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSaveDelayMs = 1000;
    static inline const QString kIdKey = QStringLiteral("pedidoDraftId");
    static inline const QString kLocalKey = QStringLiteral("pedidoDraftLocalPayload");

    // The draft on this machine belongs to its owner (company and user):
    // the keys above are followed by ":" and the owner.
    PedidoDraftKeeper(NovoPedidoForm &form, PedidoDraftService &drafts, KeyValueStore &local,
                      const QString &owner = {}, QObject *parent = nullptr);

    const QString &idKey() const { return m_idKey; }
    // Where the unfinished order is kept, for forgetting it once the keeper
    // is gone: an order saved after its screen closed leaves no copy behind.
    struct Copies
    {
        PedidoDraftService *drafts;
        KeyValueStore *local;
        QString idKey;
        QString localKey;
        std::optional<int> id;
    };
    Copies copies() const;
    static void forget(const Copies &copies, bool deleteOnServer);
    const QString &localKey() const { return m_localKey; }

    void setSaveDelay(int ms) { m_timer.setInterval(ms); }

    // Once, when the screen opens.
    QCoro::Task<> lookUp();
    const std::optional<PedidoDraft> &offer() const { return m_offer; }
    bool isLoading() const { return m_loading; }
    bool isRestoring() const { return m_restoring; }
    bool isSaving() const { return m_saving; }
    std::optional<int> serverId() const { return m_id; }
    bool serverDraftsOff() const { return m_serverOff; }
    // "Sim, recuperar" and "Não".
    QCoro::Task<> restore();
    QCoro::Task<> decline();
    // Puts a given draft on screen as a restored one is (a refused order
    // brought back to be corrected).
    QCoro::Task<> restoreFrom(PedidoDraft draft);
    // The order was saved (the server copy goes too) or cancelled (it stays).
    void forget(bool deleteOnServer);
    // The screen is left: the latest state is kept on this machine.
    void leave();
    // The draft the screen's state makes now; none for an empty screen.
    std::optional<PedidoDraft> build() const;

Q_SIGNALS:
    void changed();
    // The restored draft's customer could not be read.
    void clienteUnreadable();

private:
    void schedule();
    QCoro::Task<> saveQueued();
    void writeLocal(const PedidoDraft &draft);
    // The draft kept on this machine; an unreadable one is removed.
    std::optional<PedidoDraft> readLocal();
    void dropIds();

    NovoPedidoForm &m_form;
    PedidoDraftService &m_drafts;
    KeyValueStore &m_local;
    const QString m_idKey;
    const QString m_localKey;
    QTimer m_timer;
    std::optional<int> m_id;
    std::optional<PedidoDraft> m_offer;
    bool m_loading = false;
    bool m_restoring = false;
    bool m_saving = false;
    bool m_again = false;
    bool m_serverOff = false;
    quint64 m_epoch = 0; // grows when the draft is forgotten
};
