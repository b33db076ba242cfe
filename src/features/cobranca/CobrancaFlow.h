#pragma once

#include "common/Money.h"
#include "components/OutcomeReporter.h"
#include "services/FormaPagamento.h"
#include "services/PagamentoRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class ClienteService;
class PagamentoService;
struct OutboxEntry;

// The charging dialog without its widgets: the amount rules, the method and
// card choices, the PIX charge with its wait, the registration of a payment
// received by hand and the result. One object serves one opening.
class CobrancaFlow final : public QObject
{
    Q_OBJECT

public:
    enum class Screen
    {
        Selecao,
        ConfirmarManual,
        QrCode,
        Resultado
    };
    enum class CardType
    {
        Debito,
        Credito
    };

    struct Order
    {
        int pedidoRol = 0;
        Money valorTotal;
        std::optional<Money> valorPendente; // as the caller knows it
        QString nomeCliente;
        std::optional<int> codCliente;
        std::optional<Money> saldoCliente;
    };

    struct Services
    {
        PagamentoService &pagamentos;
        ClienteService &clientes;
    };

    using Clock = std::function<QDateTime()>;

    // The reporter tells a registration's outcome when the flow is gone by
    // the time the server answers.
    CobrancaFlow(Services services, Order order, std::optional<OutcomeReporter> reporter = {}, Clock clock = {},
                 QObject *parent = nullptr);
    ~CobrancaFlow() override;

    // Reads the order's totals and the customer's credit.
    QCoro::Task<> open();

    const Order &order() const { return m_order; }
    Screen screen() const { return m_screen; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isWaiting() const { return m_waiting; }
    const QString &error() const { return m_error; }
    const std::optional<PagamentoStatus> &charge() const { return m_charge; }
    const std::optional<PagamentoStatus> &status() const { return m_status; }

    // The amount: typed text read with the money rules (empty is zero).
    Money amount() const { return m_amount; }
    void setAmountText(const QString &text);
    // Leaving the field: every method but cash is held to the amount due.
    void amountFieldLeft();
    // "Total: R$ 100,00 · Pendente: R$ 40,00" when something was paid already.
    QString pendingLine() const;

    Money availableCredit() const;
    std::optional<FormaPagamento> method() const { return m_method; }
    // Stored credit only when there is some; the card buttons set the card type.
    bool chooseMethod(FormaPagamento method);
    // "Continuar com {choice}".
    QString continueLabel() const;
    bool canContinue() const;
    QCoro::Task<> continueWithMethod();

    CardType cardType() const { return m_cardType; }
    void setCardType(CardType type);
    int installments() const { return m_installments; }
    void setInstallments(int installments);
    // "1x de R$ 90,00 (à vista)", "2x de R$ 45,00", ...
    QStringList installmentLabels() const;
    const std::optional<QString> &brand() const { return m_brand; }
    void setBrand(std::optional<QString> brand);
    void setNote(const QString &note);

    // The manual confirmation screen.
    QString instruction() const;
    // What the screen shows large: for cash above the amount due, the amount due.
    Money shownAmount() const;
    // Cash above the amount due: what was handed over and the change.
    std::optional<std::pair<Money, Money>> cashChange() const;
    bool canConfirm() const { return (m_unconfirmed || (m_method && m_amount > Money())) && !m_busy; }
    // A registration confirmed whose outcome the server has not told yet: it
    // stays as confirmed (a new confirmation sends it again under its key)
    // until the answer comes, here or, once the dialog closed, as a toast.
    bool isUnconfirmed() const { return m_unconfirmed.has_value(); }
    // What the screen says meanwhile; empty otherwise.
    QString waitingNote() const;
    // The request a confirmation sends.
    PagamentoRequest registration() const;
    QCoro::Task<> confirmManual();
    void showManualConfirmation();

    // Back to the first screen (not while a registration is unconfirmed), or
    // closing: the wait ends either way.
    void back();
    void close();

Q_SIGNALS:
    void changed();
    void approved(const PagamentoStatus &status);
    void closeRequested();

private:
    QCoro::Task<> loadTotals();
    QCoro::Task<> loadCredit();
    QCoro::Task<> chargePix();
    void observe(const PagamentoStatus &status, int wait);
    void showResult(const PagamentoStatus &status);
    void endWait();
    std::optional<Money> amountDue() const;
    // By value: the request may be the unconfirmed one, which this forgets.
    void registered(PagamentoRequest request, QString transacaoId);
    void settled(const OutboxEntry &entry, const QJsonValue &answer);
    void refused(const OutboxEntry &entry, const QString &message);

    struct Unconfirmed
    {
        QByteArray key;
        PagamentoRequest request;
    };

    Services m_services;
    Order m_order;
    std::optional<OutcomeReporter> m_reporter;
    Clock m_clock;
    Screen m_screen = Screen::Selecao;
    Money m_amount;
    std::optional<Money> m_readPending;
    std::optional<Money> m_customerCredit;
    std::optional<FormaPagamento> m_method;
    CardType m_cardType = CardType::Debito;
    int m_installments = 1;
    std::optional<QString> m_brand;
    QString m_note;
    bool m_loading = true;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_closed = false;
    int m_wait = 0; // which wait of this flow is the current one
    QString m_error;
    std::optional<PagamentoStatus> m_charge;
    std::optional<PagamentoStatus> m_status;
    std::optional<Unconfirmed> m_unconfirmed;
};
