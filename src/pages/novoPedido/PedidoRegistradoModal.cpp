/*
 * Builds the dialog shown once an order is registered: a header with a check icon and the ROL or
 * provisional number, a card summing up the order, and a column of next-step buttons. The dialog
 * keeps its own copy of the order. Every button's signal sends that copy at click time, so changes
 * made by registeredAs or markPaid reach the caller on the next click. An order counts as
 * provisional when its ROL is 0 and its provisional number is positive. A provisional order gets
 * cash-only wording, a receipt button and disabled labels, and registeredAs undoes part of that
 * once the ROL arrives.
 */
#include "pages/novoPedido/PedidoRegistradoModal.h"

#include "ui/DialogBackdrop.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

PedidoRegistradoModal::PedidoRegistradoModal(const Pedido &pedido, Theme &theme, QWidget *parent)
    : QDialog(parent)
    , m_pedido(pedido)
{
    setObjectName(QStringLiteral("pedidoRegistradoModal"));
    // Qt deletes the dialog as soon as it closes, so the caller must not keep using a plain
    // pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(tr("Pedido Registrado"));
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *check = new QLabel(this);
    check->setPixmap(SvgIcons::pixmap(QStringLiteral("circle-check"), QColor(QStringLiteral("#16a34a")), 40));
    head->addWidget(check);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Pedido Registrado"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    // Examples: rol 0 with provisional 7 shows "Pedido provisório P-7"; rol 1234 shows "ROL #1234"
    // whatever the provisional number is.
    const bool provisional = pedido.rol == 0 && pedido.provisional > 0;
    auto *rol = new QLabel(provisional ? tr("Pedido provisório P-%1").arg(pedido.provisional)
                                       : tr("ROL #%1").arg(pedido.rol),
                           this);
    // Kept so that registeredAs can rewrite this label with the real ROL.
    m_rol = rol;
    rol->setObjectName(QStringLiteral("registeredRol"));
    rol->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    titles->addWidget(title);
    titles->addWidget(rol);
    head->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setToolTip(tr("Fechar"));
    close->setAccessibleName(tr("Fechar"));
    close->setAutoRaise(true);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("card"));
    auto *grid = new QGridLayout(summary);
    grid->setContentsMargins(14, 10, 14, 10);
    // A line whose quantity is 0 or negative counts as one piece. For example, quantities 3, 0 and
    // 2 give 6 peças over 3 produtos.
    int pecas = 0;
    for (const PedidoProduto &line : pedido.lstProdutos)
        pecas += line.quantidade > 0 ? line.quantidade : 1;
    const auto itens = pedido.lstProdutos.size();
    // Each pair is a label and its value, and exactly 1 gets the singular wording.
    const QList<std::pair<QString, QString>> rows{
        {tr("Cliente"), pedido.nomeCliente},
        {tr("Itens"), itens == 1 ? tr("1 produto") : tr("%1 produtos").arg(itens)},
        {tr("Peças"), pecas == 1 ? tr("1 peça") : tr("%1 peças").arg(pecas)},
        {tr("Total"), pedido.valorTotal.toString()},
    };
    int at = 0;
    for (const auto &[label, value] : rows) {
        auto *name = new QLabel(label, summary);
        name->setObjectName(QStringLiteral("hint"));
        auto *text = new QLabel(value, summary);
        // The values are named summary0 to summary3 in row order, so reordering the rows changes
        // which name each value carries.
        text->setObjectName(QStringLiteral("summary") + QString::number(at));
        text->setStyleSheet(QStringLiteral("font-weight: 600;"));
        grid->addWidget(name, at, 0);
        grid->addWidget(text, at, 1, Qt::AlignRight);
        ++at;
    }
    layout->addWidget(summary);

    // The note exists only for a provisional order; otherwise m_offline stays null, and
    // registeredAs checks for that.
    if (provisional) {
        m_offline = new QLabel(tr("Sem conexão com o servidor: o pedido será enviado assim que a conexão voltar, "
                                  "e as etiquetas ficam disponíveis quando o servidor der o ROL. Pagamento por "
                                  "cartão/PIX indisponível sem conexão."),
                               this);
        m_offline->setObjectName(QStringLiteral("provisionalNote"));
        m_offline->setWordWrap(true);
        m_offline->setStyleSheet(QStringLiteral("background: #fffbeb; color: #92400e; border: 1px solid #f59e0b;"
                                                " border-radius: 8px; padding: 8px;"));
        // A wrapped label in a dialog gets one line's height unless told.
        m_offline->ensurePolished();
        // Polishing first applies the stylesheet before measuring. The text width is 440 minus the
        // two 24px layout margins, and 18 adds the 8px padding top and bottom plus the 1px border
        // on each side.
        m_offline->setMinimumHeight(m_offline->heightForWidth(minimumWidth() - 48) + 18);
        layout->addWidget(m_offline);
    }

    auto *next = new QLabel(tr("Próximos passos"), this);
    next->setObjectName(QStringLiteral("cardTitle"));
    layout->addWidget(next);
    const QColor foreground = theme.color(QStringLiteral("foreground"));
    auto *cobrar = new QPushButton(SvgIcons::icon(QStringLiteral("banknote"), theme.color(QStringLiteral("primary-foreground")), 18),
                                   tr("Cobrar Cliente"), this);
    cobrar->setObjectName(QStringLiteral("cobrarCliente"));
    m_cobrar = cobrar;
    cobrar->setProperty("variant", QStringLiteral("primary"));
    auto *etiquetas = new QPushButton(SvgIcons::icon(QStringLiteral("tags"), foreground, 18), tr("Imprimir Etiquetas"), this);
    etiquetas->setObjectName(QStringLiteral("imprimirEtiquetas"));
    m_etiquetas = etiquetas;
    // The buttons stack in this list's order.
    QList<QPushButton *> buttons{cobrar, etiquetas};
    if (provisional) {
        // Only cash is taken without the server; the labels need the ROL.
        cobrar->setText(tr("Cobrar em Dinheiro"));
        etiquetas->setEnabled(false);
        etiquetas->setToolTip(tr("As etiquetas ficam disponíveis quando o servidor der o ROL."));
        auto *recibo = new QPushButton(SvgIcons::icon(QStringLiteral("receipt"), foreground, 18),
                                       tr("Imprimir Recibo"), this);
        recibo->setObjectName(QStringLiteral("imprimirRecibo"));
        connect(recibo, &QPushButton::clicked, this, [this] { Q_EMIT reciboRequested(m_pedido); });
        buttons.append(recibo);
    }
    auto *novo = new QPushButton(SvgIcons::icon(QStringLiteral("plus"), foreground, 18), tr("Criar Novo Pedido"), this);
    novo->setObjectName(QStringLiteral("criarNovoPedido"));
    buttons.append(novo);
    for (QPushButton *button : buttons) {
        button->setMinimumHeight(40);
        layout->addWidget(button);
    }
    // Closing rejects and "Criar Novo Pedido" accepts, so the dialog's result tells the caller
    // which way it was left.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(novo, &QPushButton::clicked, this, &QDialog::accept);
    connect(cobrar, &QPushButton::clicked, this, [this] { Q_EMIT cobrarRequested(m_pedido); });
    connect(etiquetas, &QPushButton::clicked, this, [this] { Q_EMIT etiquetasRequested(m_pedido); });
}

// The ROL is written into the kept copy, so the labels and charge signals sent after this carry
// it.
void PedidoRegistradoModal::registeredAs(int rol)
{
    m_pedido.rol = rol;
    m_rol->setText(tr("ROL #%1").arg(rol));
    // m_offline is null when the dialog opened with a real ROL.
    if (m_offline)
        m_offline->hide();
    m_etiquetas->setEnabled(true);
    m_etiquetas->setToolTip(QString());
    // Shrinks the dialog to fit now that the note is hidden.
    adjustSize();
}

void PedidoRegistradoModal::markPaid()
{
    // "C" is stored on the copy as the payment situation, so later signals carry it.
    m_pedido.flgSituacaoPagamento = QStringLiteral("C");
    m_cobrar->hide();
    adjustSize();
}
