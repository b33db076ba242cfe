/*
 * Keeps the order being typed in the form as a draft, on the server while it answers and in the
 * local key-value store otherwise. Each form change restarts a single-shot timer. When it fires,
 * saveQueued builds the draft and creates or updates it on the server; after a failed call it
 * marks the server as off and writes the local copy instead. lookUp finds a draft left earlier and
 * holds it as an offer, which restore puts back into the form and decline throws away. forget
 * raises an epoch so that saves still in flight discard their result.
 */
#include "pages/novoPedido/PedidoDraftKeeper.h"

#include "api/ApiError.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "platform/KeyValueStore.h"
#include "services/PedidoDraftService.h"

#include <QJsonDocument>
#include <QPointer>

PedidoDraftKeeper::PedidoDraftKeeper(NovoPedidoForm &form, PedidoDraftService &drafts, KeyValueStore &local,
                                     const QString &owner, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_drafts(drafts)
    , m_local(local)
    , m_idKey(owner.isEmpty() ? kIdKey : kIdKey + QLatin1Char(':') + owner)
    , m_localKey(owner.isEmpty() ? kLocalKey : kLocalKey + QLatin1Char(':') + owner)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSaveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { saveQueued(); });
    // A burst of changes keeps restarting the timer, so only the state kSaveDelayMs after the last
    // change is saved.
    connect(&m_form, &NovoPedidoForm::changed, this, &PedidoDraftKeeper::schedule);
}

std::optional<PedidoDraft> PedidoDraftKeeper::build() const
{
    // A saved order waiting for the server's answer is the outbox's, no draft:
    // restored, it would be saved a second time.
    if (m_form.isWaiting() || (m_form.codCliente() == 0 && m_form.cart().isEmpty()))
        return std::nullopt;
    return m_form.draft();
}

void PedidoDraftKeeper::schedule()
{
    // While looking up or restoring, the form is being filled from a draft, and those changes must
    // not be saved as new work.
    if (m_loading || m_restoring || !build())
        return;
    m_timer.start();
}

QCoro::Task<> PedidoDraftKeeper::saveQueued()
{
    if (m_saving) {
        // The save under way goes round once more with the latest state.
        m_again = true;
        co_return;
    }
    // The coroutine can outlive the keeper; after each await a null self ends it before any member
    // is touched.
    QPointer<PedidoDraftKeeper> self(this);
    m_saving = true;
    do {
        m_again = false;
        const std::optional<PedidoDraft> draft = build();
        if (!draft || m_loading || m_restoring)
            break;
        if (m_serverOff) {
            writeLocal(*draft);
            // In a do-while, continue jumps to the condition, so the loop runs again only if
            // saveQueued was called meanwhile and set m_again.
            continue;
        }
        // forget increments m_epoch, so a different value after the await means the order was
        // saved or cancelled during the call.
        const quint64 epoch = m_epoch;
        try {
            if (m_id) {
                co_await m_drafts.updateDraft(*m_id, *draft);
                if (!self)
                    co_return;
                // The server now holds the latest state, so the local copy would only repeat it.
                m_local.remove(m_localKey);
                continue;
            }
            const int id = co_await m_drafts.createDraft(*draft);
            if (!self)
                co_return;
            if (epoch != m_epoch) {
                // The order was saved or cancelled meanwhile: this copy belongs to nobody.
                if (id > 0)
                    [](PedidoDraftService &drafts, int stale) -> QCoro::Task<> {
                        try {
                            co_await drafts.deleteDraft(stale);
                        } catch (const ApiError &) {
                        }
                    }(m_drafts, id);
                continue;
            }
            // An id of zero or below counts as not created, and the draft is kept locally instead.
            if (id > 0) {
                m_id = id;
                m_local.setValue(m_idKey, QString::number(id));
                m_local.remove(m_localKey);
            } else {
                writeLocal(*draft);
            }
        } catch (const ApiError &) {
            if (!self)
                co_return;
            // A save that fails after the order was saved or cancelled (its
            // draft deleted under it) has nothing left to keep.
            if (epoch != m_epoch)
                continue;
            writeLocal(*draft);
            m_serverOff = true;
        }
    } while (m_again);
    m_saving = false;
    Q_EMIT changed();
}

void PedidoDraftKeeper::writeLocal(const PedidoDraft &draft)
{
    m_local.setValue(m_localKey, QString::fromUtf8(QJsonDocument(draft.toJson()).toJson(QJsonDocument::Compact)));
}

void PedidoDraftKeeper::dropIds()
{
    m_id.reset();
    m_local.remove(m_idKey);
}

QCoro::Task<> PedidoDraftKeeper::lookUp()
{
    bool numeric = false;
    // A missing or non-numeric stored id leaves numeric false, and only the local copy can be
    // offered.
    const int id = m_local.value(m_idKey).value_or(QString()).toInt(&numeric);
    if (numeric && id != 0) {
        m_loading = true;
        Q_EMIT changed();
        QPointer<PedidoDraftKeeper> self(this);
        std::optional<PedidoDraft> found;
        try {
            found = co_await m_drafts.getDraft(id);
        } catch (const ApiError &) {
            found.reset();
        }
        if (!self)
            co_return;
        // A server draft that is missing, empty or failed to load clears the stored id, so the
        // next save creates a new one.
        if (found && !found->isEmpty()) {
            m_id = id;
            // A copy kept here is never older than the server's: it goes
            // whenever the server takes a save and is written on leaving, so
            // it holds what was typed after the last save reached the server.
            m_offer = readLocal().value_or(*found);
        } else {
            dropIds();
        }
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    m_offer = readLocal();
    if (m_offer)
        Q_EMIT changed();
}

std::optional<PedidoDraft> PedidoDraftKeeper::readLocal()
{
    const std::optional<QString> text = m_local.value(m_localKey);
    if (!text)
        return std::nullopt;
    std::optional<PedidoDraft> draft = PedidoDraft::fromStoredText(*text);
    // Text that no longer parses is removed so it is not read again.
    if (!draft)
        m_local.remove(m_localKey);
    return draft;
}

QCoro::Task<> PedidoDraftKeeper::restoreFrom(PedidoDraft draft)
{
    m_offer = std::move(draft);
    return restore();
}

QCoro::Task<> PedidoDraftKeeper::restore()
{
    if (!m_offer)
        co_return;
    // Copied because the awaits below can let m_offer be replaced or reset.
    const PedidoDraft draft = *m_offer;
    QPointer<PedidoDraftKeeper> self(this);
    m_restoring = true;
    Q_EMIT changed();
    if (draft.codCliente) {
        const bool loaded = co_await m_form.loadCliente(*draft.codCliente);
        if (!self)
            co_return;
        // Not when a later pick or a removal took over.
        if (!loaded && !m_form.isClienteLoading() && m_form.codCliente() == *draft.codCliente)
            Q_EMIT clienteUnreadable();
    }
    // Flags missing from the draft fall back to "E", "R" and "P".
    m_form.setSituacaoPedido(draft.flgSituacaoPedido.isEmpty() ? QStringLiteral("E") : draft.flgSituacaoPedido);
    m_form.setFormaEntrega(draft.flgFormaEntrega.isEmpty() ? QStringLiteral("R") : draft.flgFormaEntrega);
    m_form.setSituacaoPagamento(draft.flgSituacaoPagamento.isEmpty() ? QStringLiteral("P")
                                                                     : draft.flgSituacaoPagamento);
    if (draft.dtaPrazo.isValid())
        m_form.setPrazo(draft.dtaPrazo);
    // The address and price table are applied only if the customer actually loaded.
    if (m_form.cliente() && draft.flgFormaEntrega == u"E" && draft.codEndereco)
        m_form.setCodEndereco(draft.codEndereco);
    if (m_form.cliente() && draft.codTabelacao) {
        co_await m_form.chooseTabela(*draft.codTabelacao);
        if (!self)
            co_return;
    }
    QList<CartItem> lines;
    for (const PedidoDraftProduto &line : draft.produtos) {
        CartItem item;
        item.codProduto = line.codProduto;
        item.desProduto = line.desProduto;
        item.marca = line.marca;
        item.preco = line.preco; // prices stay as they were saved
        item.cor = line.cor.isEmpty() ? QStringLiteral("BRANCO") : line.cor;
        item.descricaoCor = line.descricaoCor;
        item.flgTipoServico = line.flgTipoServico.isEmpty() ? QStringLiteral("LS") : line.flgTipoServico;
        item.urlFoto = line.urlFoto;
        item.pesoGramas = line.pesoGramas;
        item.precoKg = line.precoKg;
        lines.append(item);
    }
    // A draft without lines leaves the form's cart untouched.
    if (!lines.isEmpty())
        m_form.cart().replaceLines(lines);
    // Without a server id, a stale stored id is removed so saves start a fresh draft.
    if (!m_id)
        dropIds();
    m_offer.reset();
    m_restoring = false;
    Q_EMIT changed();
    // Called after m_restoring is cleared, so the restored state is saved at once.
    schedule();
}

QCoro::Task<> PedidoDraftKeeper::decline()
{
    // Taken before dropIds clears m_id, so the server draft can still be deleted.
    const std::optional<int> id = m_id;
    m_offer.reset();
    dropIds();
    m_local.remove(m_localKey);
    Q_EMIT changed();
    if (id) {
        try {
            co_await m_drafts.deleteDraft(*id);
        } catch (const ApiError &) {
            // A draft left behind is harmless; it is never offered again.
        }
    }
}

void PedidoDraftKeeper::forget(bool deleteOnServer)
{
    // Any saveQueued awaiting a server call will now see a different epoch and drop its result.
    ++m_epoch;
    m_timer.stop();
    // The snapshot carries the service, store, keys and id, so the removal below needs nothing
    // else from the keeper.
    const Copies kept = copies();
    m_id.reset();
    forget(kept, deleteOnServer);
}

PedidoDraftKeeper::Copies PedidoDraftKeeper::copies() const
{
    return {&m_drafts, &m_local, m_idKey, m_localKey, m_id};
}

void PedidoDraftKeeper::forget(const Copies &copies, bool deleteOnServer)
{
    copies.local->remove(copies.idKey);
    copies.local->remove(copies.localKey);
    if (deleteOnServer && copies.id) {
        [](PedidoDraftService &drafts, int stale) -> QCoro::Task<> {
            try {
                co_await drafts.deleteDraft(stale);
            } catch (const ApiError &) {
            }
        }(*copies.drafts, *copies.id);
    }
}

void PedidoDraftKeeper::leave()
{
    // Only the local copy is written here, synchronously, since no server call can finish on the
    // way out.
    if (const std::optional<PedidoDraft> draft = build())
        writeLocal(*draft);
}
