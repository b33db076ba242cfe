#pragma once

#include "features/cobranca/CobrancaFlow.h"

#include <QDialog>
#include <QList>
#include <functional>

class CobrancaManualPanel;
class CobrancaQrPanel;
class CobrancaResultadoPanel;
class CobrancaSelecaoPanel;
class QStackedWidget;
class QToolButton;
class Theme;

// "Realizar Cobrança": charges one order by card, PIX with its QR code, cash
// or stored credit. The widgets only show and forward; CobrancaFlow decides.
// It sits above whatever dialog is open, and a payment accepted after it was
// put away is still reported.
class CobrancaModal final : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        CobrancaFlow::Order order;
        // When given, the result of an approved payment offers "Imprimir Recibo".
        std::function<void()> onPrintRecibo;
        CobrancaFlow::Clock clock;
        // Tells a registration's outcome when the dialog is gone by the time
        // the server answers.
        std::optional<OutcomeReporter> reporter;
    };

    CobrancaModal(CobrancaFlow::Services services, Theme &theme, Options options, QWidget *parent = nullptr);

    CobrancaFlow &flow() { return *m_flow; }
    // Where the dialog goes: above an open dialog, else over the given widget.
    static QWidget *hostFor(QWidget *widget);

Q_SIGNALS:
    void pagamentoAprovado(const PagamentoStatus &status);

public Q_SLOTS:
    // Closing ends the wait; a request under way finishes out of sight.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    QList<QWidget *> pages() const;

    CobrancaFlow *m_flow;
    std::function<void()> m_onPrintRecibo;
    bool m_putAway = false;

    QToolButton *m_back = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_pages = nullptr;
    CobrancaSelecaoPanel *m_selecao = nullptr;
    CobrancaQrPanel *m_qrcode = nullptr;
    CobrancaManualPanel *m_manual = nullptr;
    CobrancaResultadoPanel *m_resultado = nullptr;
};
