/*
 * Hosts the charging dialog: a header with back and close buttons above a stack of four panels,
 * one per flow screen, all driven by one CobrancaFlow that the dialog owns. Every flow change goes
 * through refresh, which shows the page for the flow's screen and refreshes only that panel.
 * Closing goes through the flow: reject asks the flow to close. The dialog then closes in the
 * closeRequested handler, or, while a request is busy, only hides and closes once the flow reports
 * it is no longer busy.
 */
#include "features/cobranca/CobrancaModal.h"

#include "features/cobranca/CobrancaManualPanel.h"
#include "features/cobranca/CobrancaQrPanel.h"
#include "features/cobranca/CobrancaResultadoPanel.h"
#include "features/cobranca/CobrancaSelecaoPanel.h"
#include "ui/DialogBackdrop.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Screen = CobrancaFlow::Screen;

QWidget *CobrancaModal::hostFor(QWidget *widget)
{
    // When another modal dialog is active, it becomes the host, so this dialog stacks above it.
    QWidget *modal = QApplication::activeModalWidget();
    return modal ? modal : widget;
}

CobrancaModal::CobrancaModal(CobrancaFlow::Services services, Theme &theme, Options options, QWidget *parent)
    : QDialog(parent)
    , m_flow(new CobrancaFlow(services, options.order, options.reporter, options.clock, this))
    , m_onPrintRecibo(std::move(options.onPrintRecibo))
{
    setObjectName(QStringLiteral("cobrancaModal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // Only the first screen closes on a press around it: later ones hold a
    // charge under way or its result.
    DialogBackdrop::closeOnPress(this, [this] {
        if (m_flow->screen() == Screen::Selecao)
            reject();
    });
    setWindowTitle(tr("Realizar Cobrança"));
    setFixedWidth(460);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("cobrancaBack"));
    m_back->setToolTip(tr("Voltar"));
    m_back->setIcon(SvgIcons::icon(QStringLiteral("arrow-left"), theme.color(QStringLiteral("foreground"))));
    connect(m_back, &QToolButton::clicked, m_flow, &CobrancaFlow::back);
    header->addWidget(m_back, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Realizar Cobrança"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *subtitle =
        new QLabel(tr("ROL #%1 · %2").arg(options.order.pedidoRol).arg(options.order.nomeCliente), this);
    subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("cobrancaClose"));
    m_close->setToolTip(tr("Fechar"));
    m_close->setIcon(SvgIcons::icon(QStringLiteral("x"), theme.color(QStringLiteral("foreground"))));
    connect(m_close, &QToolButton::clicked, this, &CobrancaModal::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_pages = new QStackedWidget(this);
    m_selecao = new CobrancaSelecaoPanel(*m_flow, theme, this);
    m_qrcode = new CobrancaQrPanel(*m_flow, theme, this);
    m_manual = new CobrancaManualPanel(*m_flow, theme, this);
    m_resultado = new CobrancaResultadoPanel(*m_flow, theme, this);
    // The print action is offered only when a callback was given; the lambda checks again before
    // calling it.
    m_resultado->setPrintable(bool(m_onPrintRecibo));
    connect(m_resultado, &CobrancaResultadoPanel::printRequested, this, [this] {
        if (m_onPrintRecibo)
            m_onPrintRecibo();
    });
    connect(m_resultado, &CobrancaResultadoPanel::finishRequested, this, &CobrancaModal::reject);
    for (QWidget *page : pages())
        m_pages->addWidget(page);
    layout->addWidget(m_pages);

    connect(m_flow, &CobrancaFlow::changed, this, &CobrancaModal::refresh);
    connect(m_flow, &CobrancaFlow::approved, this, &CobrancaModal::pagamentoAprovado);
    connect(m_flow, &CobrancaFlow::closeRequested, this, [this] {
        // A request still under way finishes with the dialog out of sight;
        // an approval it brings is still reported.
        if (m_flow->isBusy()) {
            // m_putAway records that the user has already left, so the changed handler below, or a
            // later reject, finishes the close once the request ends.
            m_putAway = true;
            hide();
        } else {
            // Calls the base reject directly, because this class's reject would only ask the flow
            // to close again.
            QDialog::reject();
        }
    });
    // Connected after refresh, so on each change the view updates first. Once a put-away request
    // stops being busy, the dialog closes for good and, with WA_DeleteOnClose, is deleted along
    // with its flow.
    connect(m_flow, &CobrancaFlow::changed, this, [this] {
        if (m_putAway && !m_flow->isBusy())
            QDialog::reject();
    });
    // The loading task is not awaited; refresh right after draws the first screen, and later
    // progress arrives through the changed signal.
    m_flow->open();
    refresh();
    m_selecao->focusAmount();
}

QList<QWidget *> CobrancaModal::pages() const
{
    return {m_selecao, m_qrcode, m_manual, m_resultado};
}

void CobrancaModal::refresh()
{
    const Screen screen = m_flow->screen();
    // A payment waiting for the server's word cannot be changed, only left
    // (its outcome is then told as a toast).
    const bool unconfirmed = m_flow->isUnconfirmed();
    // Back is offered on the QR screen, and on manual confirmation unless a registration is
    // unconfirmed; close is offered on the first and result screens, and also in the unconfirmed
    // case.
    m_back->setVisible((screen == Screen::ConfirmarManual && !unconfirmed) || screen == Screen::QrCode);
    m_close->setVisible(screen == Screen::Selecao || screen == Screen::Resultado || unconfirmed);
    QWidget *current = screen == Screen::Selecao           ? static_cast<QWidget *>(m_selecao)
                       : screen == Screen::QrCode          ? static_cast<QWidget *>(m_qrcode)
                       : screen == Screen::ConfirmarManual ? static_cast<QWidget *>(m_manual)
                                                           : static_cast<QWidget *>(m_resultado);
    // The dialog takes the height of the screen in view, not of the tallest.
    for (QWidget *page : pages())
        page->setSizePolicy(QSizePolicy::Preferred,
                            page == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_pages->setCurrentWidget(current);
    switch (screen) {
    case Screen::Selecao:
        m_selecao->refresh();
        break;
    case Screen::QrCode:
        m_qrcode->refresh();
        break;
    case Screen::ConfirmarManual:
        m_manual->refresh();
        break;
    case Screen::Resultado:
        m_resultado->refresh();
        break;
    }
    adjustSize();
}

void CobrancaModal::keyPressEvent(QKeyEvent *event)
{
    const Screen screen = m_flow->screen();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (screen == Screen::Selecao) {
        // Function keys pick a method on the first screen: F3 credit, F4 debit, F5 PIX, F6 cash,
        // F7 stored credit.
        static const QList<std::pair<int, FormaPagamento>> keys{{Qt::Key_F3, FormaPagamento::Credito},
                                                                {Qt::Key_F4, FormaPagamento::Debito},
                                                                {Qt::Key_F5, FormaPagamento::Pix},
                                                                {Qt::Key_F6, FormaPagamento::Dinheiro},
                                                                {Qt::Key_F7, FormaPagamento::Saldo}};
        for (const auto &[key, method] : keys) {
            if (event->key() == key) {
                if (m_flow->chooseMethod(method))
                    return;
                // A refused choice, such as stored credit when there is none, stops the search and
                // lets the key fall through to the base handling.
                break;
            }
        }
        if (enter && m_flow->canContinue()) {
            // What is typed counts as left before continuing.
            m_flow->amountFieldLeft();
            m_flow->continueWithMethod();
            return;
        }
    } else if (screen == Screen::ConfirmarManual && enter) {
        // Enter on a toggle or button is that button's; it never registers.
        if (!qobject_cast<QAbstractButton *>(focusWidget()) && m_flow->canConfirm())
            m_flow->confirmManual();
        return;
    } else if (screen == Screen::Resultado && enter) {
        m_resultado->activateDefault();
        return;
    }
    if (enter)
        return; // never a default button
    // Other keys go to QDialog, whose Escape handling calls reject, and this class routes that
    // through the flow.
    QDialog::keyPressEvent(event);
}

void CobrancaModal::reject()
{
    // Once the dialog is put away and hidden, a further reject closes it directly instead of
    // asking the flow again.
    if (isHidden() && m_putAway) {
        QDialog::reject();
        return;
    }
    // Otherwise closing is asked of the flow; the dialog is closed or hidden only in the
    // closeRequested handler and the put-away paths.
    m_flow->close();
}
