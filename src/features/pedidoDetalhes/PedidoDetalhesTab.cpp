/*
 * Fills the details tab with a three-column grid of cards giving an order's number, its customer
 * and address codes, its creation and update times and who last updated it. Each populate call
 * rebuilds the grid from the order and its current delivery record.
 */
#include "features/pedidoDetalhes/PedidoDetalhesTab.h"

#include "features/pedidoDetalhes/DetailsKit.h"
#include "services/Pedido.h"
#include "services/PedidoEntrega.h"
#include "services/PedidoTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace DetailsKit;

PedidoDetalhesTab::PedidoDetalhesTab(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 8, 0, 8);
}

void PedidoDetalhesTab::populate(const Pedido &pedido, const std::optional<PedidoEntrega> &entrega)
{
    // populate runs for each order shown, and the layout is passed through clearLayout first.
    clearLayout(m_layout);
    // Only an empty author becomes a dash.
    const auto orDash = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("—") : text;
    };
    const int codCliente = pedido.clienteCodigo();
    const QList<std::pair<QString, QString>> cards{
        {tr("ROL"), QString::number(pedido.rol)},
        {tr("Cliente ID"), codCliente > 0 ? QString::number(codCliente) : QStringLiteral("—")},
        {tr("Endereço ID"),
         entrega && entrega->codEndereco ? QString::number(*entrega->codEndereco) : QStringLiteral("—")},
        {tr("Criado em"), PedidoTexts::dateTime(pedido.createdAt)},
        {tr("Atualizado em"), PedidoTexts::dateTime(pedido.updatedAt)},
        {tr("Atualizado por"), orDash(pedido.updatedBy)},
    };
    auto *grid = new QGridLayout;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        auto *holder = new QVBoxLayout;
        card(cards[i].first, holder)->addWidget(label(cards[i].second, "cardValue"));
        // Three cards per row: card i goes to row i / 3 and column i % 3. For example, card 4,
        // "Atualizado em", lands in row 1, column 1.
        grid->addLayout(holder, int(i / 3), int(i % 3));
    }
    m_layout->addLayout(grid);
    m_layout->addStretch();
}
