#pragma once

#include "common/Money.h"
#include "components/OutcomeReporter.h"
#include "services/Cliente.h"
#include "services/PagamentoService.h"
#include "services/Pedido.h"
#include "services/PedidoEntrega.h"
#include "services/PedidoTimeline.h"
#include "services/Settled.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>

#include <optional>

class ClienteService;
class PedidoService;

// The order details without widgets: what was read of one order, the edits of
// its status, delivery form and payment situation with their checks, the save
// that sends them together, and the histories of the change types.
class PedidoDetailsForm final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        PedidoService &pedidos;
        PagamentoService &pagamentos;
        ClienteService &clientes;
    };
    enum class Change { Status, Entrega, Pagamento };
    enum class Field { StatusNote, Endereco, ValorPago };

    // What is read when the details open.
    struct Details
    {
        Pedido pedido;
        QList<PedidoTimelineItem> timeline;
        QList<PedidoEntrega> entregas;
        std::optional<ResumoPagamentoPedido> resumo;
        std::optional<Cliente> cliente;
    };

    PedidoDetailsForm(Services services, int rol, QObject *parent = nullptr);

    // Reads the order, its timeline and deliveries together, then its payment
    // totals and its customer. Never fails: a failure shows as loadError().
    QCoro::Task<> load();
    // Shows what was read and fills the edit fields from it.
    void setDetails(Details details);
    // A payment was approved in the charging dialog: says so, then reads the
    // order, its timeline, deliveries and totals again and shows them. A
    // failed read leaves what is shown and is only logged.
    QCoro::Task<> paymentApproved(Money valorPago);
    // The amount "Cobrar" prepares for the charging dialog: for an order paid
    // in part, what its payment totals read now leave to pay; for any other,
    // its total. None when that is zero or the totals cannot be read.
    QCoro::Task<std::optional<Money>> chargeAmount();
    // Goes up each time a read order is shown, so views know to draw it again.
    int revision() const { return m_revision; }

    // Where a save's outcome goes when the form is gone by the time the server answers.
    void setReporter(OutcomeReporter reporter) { m_reporter = std::move(reporter); }

    int rol() const { return m_rol; }
    bool isLoading() const { return m_loading; }
    const QString &loadError() const { return m_loadError; }
    const std::optional<Pedido> &pedido() const { return m_pedido; }
    const QList<PedidoTimelineItem> &timeline() const { return m_timeline; }
    const QList<PedidoEntrega> &entregas() const { return m_entregas; }
    // The newest delivery record, the order's current one.
    std::optional<PedidoEntrega> currentEntrega() const;
    const std::optional<ResumoPagamentoPedido> &resumo() const { return m_resumo; }
    const std::optional<Cliente> &cliente() const { return m_cliente; }
    // The customer's active addresses: of the customer read in full, else of
    // the one inside the order.
    QList<Endereco> activeAddresses() const;

    QStringList allowedStatuses() const;
    // Only an order still in the shop may change how it leaves it.
    bool canChangeEntrega() const { return m_pedido && !allowedStatuses().isEmpty(); }
    const QString &novoStatus() const { return m_novoStatus; }
    const QString &statusNote() const { return m_statusNote; }
    const QString &novaForma() const { return m_novaForma; }
    std::optional<int> endereco() const { return m_endereco; }
    const QString &entregaNote() const { return m_entregaNote; }
    const QString &novaSituacaoPagamento() const { return m_novaSituacao; }
    const QString &valorPago() const { return m_valorPago; }
    const QString &comprovante() const { return m_comprovante; }
    void setNovoStatus(const QString &status);
    void setStatusNote(const QString &note);
    void setNovaForma(const QString &forma);
    void setEndereco(std::optional<int> codEndereco);
    void setEntregaNote(const QString &note);
    void setNovaSituacaoPagamento(const QString &situacao);
    void setValorPago(const QString &text);
    void setComprovante(const QString &text);

    QList<Change> pendingChanges() const;
    // Whether anything was chosen or typed since the fields were filled (an
    // order in the shop opens with a pending change nobody made).
    bool hasEdits() const { return m_pedido && edits() != m_filled; }
    // "1 alteração pendente", "2 alterações pendentes".
    QString pendingText() const;
    bool canSave() const { return !pendingChanges().isEmpty() && !m_saving; }
    bool isSaving() const { return m_saving; }
    bool awaitingConfirmation() const { return m_awaitingConfirmation; }
    QString fieldError(Field field) const { return m_fieldErrors.value(field); }
    QString cardError(Change change) const { return m_cardErrors.value(change); }

    // Checks and sends the pending changes; a cancellation first asks for
    // confirmation. Never fails: the outcome comes through notify.
    QCoro::Task<> save();
    QCoro::Task<> confirmCancellation();
    void backToEditing();

    bool historyShown(const QString &tipo) const { return m_histories.contains(tipo); }
    bool historyLoading(const QString &tipo) const { return m_historyLoading.contains(tipo); }
    QList<PedidoHistoricoItem> history(const QString &tipo) const { return m_histories.value(tipo); }
    // Shows the type's history (read afresh) or hides it.
    QCoro::Task<> toggleHistory(QString tipo);

Q_SIGNALS:
    void changed();
    // kind "success" or "error".
    void notify(const QString &kind, const QString &text);
    // Something was saved on the server.
    void statusUpdated();
    // Every change was saved; the dialog closes.
    void finished();

private:
    // The edit fields, as filled and as they are now.
    struct Edits
    {
        QString novoStatus;
        QString statusNote;
        QString novaForma;
        std::optional<int> endereco;
        QString entregaNote;
        QString novaSituacao;
        QString valorPago;
        QString comprovante;
        bool operator==(const Edits &) const = default;
    };
    Edits edits() const;
    void fillFields();
    void fillAmountFromTotals();
    bool validate();
    QCoro::Task<> send();
    void applySaved(Change change);
    // The outcome of changes whose dialog closed before they were answered.
    static void reportClosed(const OutcomeReporter &reporter, int rol,
                             const QList<std::pair<Change, Settled<QString>>> &outcomes);

    Services m_services;
    std::optional<OutcomeReporter> m_reporter;
    int m_rol;
    int m_revision = 0;
    bool m_loading = false;
    QString m_loadError;
    std::optional<Pedido> m_pedido;
    QList<PedidoTimelineItem> m_timeline;
    QList<PedidoEntrega> m_entregas;
    std::optional<ResumoPagamentoPedido> m_resumo;
    std::optional<Cliente> m_cliente;

    QString m_novoStatus;
    QString m_statusNote;
    QString m_novaForma;
    std::optional<int> m_endereco;
    QString m_entregaNote;
    QString m_novaSituacao;
    QString m_valorPago;
    QString m_comprovante;
    Edits m_filled;
    QMap<Field, QString> m_fieldErrors;
    QMap<Change, QString> m_cardErrors;
    bool m_awaitingConfirmation = false;
    bool m_saving = false;

    QHash<QString, QList<PedidoHistoricoItem>> m_histories;
    QSet<QString> m_historyLoading;
};
