/*
 * Shows the first orders of a FilaPedidosModel as clickable cards in a grid of one to three
 * columns, with a count badge, a note of how many more orders remain, and a message when the queue
 * is empty. rebuild deletes and recreates every card when the model's orders or the theme change;
 * arrange places the cards by the widget's width and resizeEvent runs it again. Clicking a card
 * emits escolhido with that order's rol.
 */
#include "pages/producao/FilaCartoes.h"

#include "components/StatusTag.h"
#include "pages/producao/FilaPedidosModel.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FilaCartoes::FilaCartoes(FilaPedidosModel &fila, Theme &theme, const QString &titulo, const QString &vazia,
                         QWidget *parent)
    : QWidget(parent)
    , m_fila(fila)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("filaCartoes"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_cheia = new QWidget(this);
    auto *cheia = new QVBoxLayout(m_cheia);
    cheia->setContentsMargins(0, 0, 0, 0);
    cheia->setSpacing(12);
    auto *heading = new QHBoxLayout;
    auto *clock = new QLabel;
    clock->setPixmap(SvgIcons::pixmap(QStringLiteral("clock"), theme.color(QStringLiteral("primary")), 18));
    heading->addWidget(clock);
    auto *title = new QLabel(titulo);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    heading->addWidget(title);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("filaBadge"));
    heading->addWidget(m_badge);
    heading->addStretch();
    cheia->addLayout(heading);
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    cheia->addLayout(m_grid);
    m_mais = new QLabel;
    m_mais->setObjectName(QStringLiteral("muted"));
    m_mais->setAlignment(Qt::AlignCenter);
    m_mais->setWordWrap(true);
    cheia->addWidget(m_mais);
    root->addWidget(m_cheia);

    // Shown instead of the header and grid when the queue has no orders.
    m_vazia = new QLabel(QStringLiteral("✓ ") + vazia, this);
    m_vazia->setObjectName(QStringLiteral("filaVazia"));
    m_vazia->setAlignment(Qt::AlignCenter);
    root->addWidget(m_vazia, 0, Qt::AlignHCenter);
    root->addStretch();

    // Both a new list of orders and a theme change remake the cards, since their tags and colours
    // depend on both.
    connect(&fila, &FilaPedidosModel::pedidosChanged, this, &FilaCartoes::rebuild);
    connect(&theme, &Theme::changed, this, &FilaCartoes::rebuild);
    rebuild();
}

QPushButton *FilaCartoes::cartao(int index)
{
    const Pedido pedido = m_fila.primeiros().at(index);
    auto *card = new QPushButton(this);
    card->setObjectName(QStringLiteral("filaCartao"));
    // The rol is stored on the button as a property as well as captured for the click.
    card->setProperty("rol", pedido.rol);
    card->setMinimumHeight(72);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *rol = new QLabel(tr("ROL #%1").arg(pedido.rol));
    rol->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    top->addWidget(rol);
    top->addStretch();
    const QString prazo = PrazoPedido::data(pedido.dtaPrazo);
    const auto dias = PrazoPedido::diasRestantes(pedido.dtaPrazo, m_fila.now());
    top->addWidget(new StatusTag({prazo.isEmpty() ? tr("Sem Prazo") : prazo, PrazoPedido::cor(dias),
                                  QStringLiteral("clock"), false},
                                 m_theme));
    layout->addLayout(top);
    const QString nota = pedido.observacao.isEmpty() ? tr("Nenhuma observação") : pedido.observacao;
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("muted"));
    // The client and the note are cut with an ellipsis at 320 pixels, so a long note does not
    // widen the card.
    line->setText(line->fontMetrics().elidedText(FilaPedidosModel::cliente(pedido) + QStringLiteral(" · ") + nota,
                                                 Qt::ElideRight, 320));
    layout->addWidget(line);
    // The labels let clicks pass through to the button underneath.
    for (QLabel *label : card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int rolNumber = pedido.rol;
    connect(card, &QPushButton::clicked, this, [this, rolNumber] { Q_EMIT escolhido(rolNumber); });
    return card;
}

// The queue is read once when the screen opens: its cards are made again
// only then, or when a finished order leaves it.
void FilaCartoes::rebuild()
{
    // Deleting the old cards also takes them out of the grid.
    qDeleteAll(m_cartoes);
    m_cartoes.clear();
    // The badge counts every order in the queue, while only primeiros() get cards; the rest are
    // counted by restantes().
    const int total = static_cast<int>(m_fila.pedidos().size());
    m_badge->setText(tr("%1 pendentes").arg(total));
    for (int i = 0; i < m_fila.primeiros().size(); ++i)
        m_cartoes.append(cartao(i));
    const int restantes = m_fila.restantes();
    m_mais->setText(tr("+%1 outros pedidos na fila. Use a busca no topo para encontrar ROLs específicos.").arg(restantes));
    m_mais->setVisible(restantes > 0);
    m_cheia->setVisible(total > 0);
    m_vazia->setVisible(total == 0);
    m_vazia->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 16px; padding: 8px 16px;"
                                          " font-weight: 600;")
                               .arg(m_theme.isDark() ? QStringLiteral("rgba(16, 185, 129, 40)") : QStringLiteral("#ecfdf5"),
                                    m_theme.isDark() ? QStringLiteral("#6ee7b7") : QStringLiteral("#047857")));
    // Resetting the column count forces arrange to place the new cards even when the width gives
    // the same number of columns.
    m_colunas = 0;
    arrange();
}

void FilaCartoes::arrange()
{
    // A width of 1200 gives 3 columns, 800 gives 2 and 500 gives 1.
    const int colunas = width() >= 1000 ? 3 : width() >= 640 ? 2 : 1;
    // Nothing is moved while the number of columns stays the same.
    if (colunas == m_colunas)
        return;
    m_colunas = colunas;
    for (QPushButton *card : m_cartoes)
        m_grid->removeWidget(card);
    // Cards fill rows left to right: five cards in two columns go to (0,0), (0,1), (1,0), (1,1),
    // (2,0).
    for (int i = 0; i < m_cartoes.size(); ++i)
        m_grid->addWidget(m_cartoes.at(i), i / colunas, i % colunas);
}

void FilaCartoes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}
