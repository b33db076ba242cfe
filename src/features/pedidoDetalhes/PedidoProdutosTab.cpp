/*
 * Builds the "Produtos" tab as a grid that is thrown away and rebuilt on each populate call: a
 * header row, one row per order line, and a closing row with the piece count and the sum of the
 * items. A line with a photo address gets a flat button showing the photo, and its click goes
 * through the tab's LinkOpener, which setLinkOpener can replace.
 */
#include "features/pedidoDetalhes/PedidoProdutosTab.h"

#include "components/PhotoWithPlaceholder.h"
#include "features/pedidoDetalhes/DetailsKit.h"
#include "services/Pedido.h"
#include "services/PedidoCodes.h"
#include "services/PedidoTexts.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace DetailsKit;

PedidoProdutosTab::PedidoProdutosTab(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 8, 0, 8);
}

QWidget *PedidoProdutosTab::thumbnail(const QString &address)
{
    constexpr QSize kSize(40, 40);
    auto *open = new QPushButton;
    open->setObjectName(QStringLiteral("fotoPeca"));
    open->setToolTip(tr("Ver foto da peça"));
    open->setAccessibleName(tr("Ver foto da peça"));
    open->setFixedSize(kSize);
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    auto *photo = new PhotoWithPlaceholder(m_theme, kSize, open);
    // The button is what takes the click; the photo inside ignores mouse events, so a click on the
    // picture still reaches the button.
    photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    photo->setSource(address);
    // Only what the outside-link rule allows reaches the system.
    connect(open, &QPushButton::clicked, this, [this, url = QUrl(address)] { m_links.open(url); });
    return open;
}

void PedidoProdutosTab::populate(const Pedido &pedido)
{
    // Clearing first means that a second populate call replaces the table instead of adding
    // another one below it.
    clearLayout(m_layout);
    if (pedido.lstProdutos.isEmpty()) {
        m_layout->addWidget(label(tr("Nenhum produto vinculado a este pedido."), "muted"));
        m_layout->addStretch();
        return;
    }
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("produtosTable"));
    auto *grid = new QGridLayout(table);
    grid->setHorizontalSpacing(16);
    const QStringList headers{tr("#"),   tr("Produto"), tr("Marca"), tr("Serviço"),
                              tr("Cor"), tr("Preço"),   tr("Foto")};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(label(headers[c], "cardTitle"), 0, c);
    int row = 1;
    for (const PedidoProduto &line : pedido.lstProdutos) {
        // The name falls back from nome to desProduto to a placeholder: with both empty and
        // codProduto 17 it reads "Produto #17".
        const QString name = !line.nome.isEmpty()         ? line.nome
                             : !line.desProduto.isEmpty() ? line.desProduto
                                                          : tr("Produto #%1").arg(line.codProduto);
        // The label is rich text, so the name is HTML-escaped; the product code goes in as a
        // number.
        auto *product = label(QStringLiteral("<b>%1</b><br/><span style=\"color:gray;\">#%2</span>")
                                  .arg(name.toHtmlEscaped())
                                  .arg(line.codProduto));
        product->setTextFormat(Qt::RichText);
        // A weight lot shows its lot text in the service column instead of a service type.
        const QString service = line.isPesagem()
                                    ? PedidoTexts::weightLot(line, false)
                                    : PedidoCodes::tipoServico(line.flgTipoServico, line.desFlgTipoServico);
        QString cor = line.cor.isEmpty() ? QStringLiteral("—") : line.cor;
        if (!line.descricaoCor.isEmpty())
            cor += QStringLiteral(" • ") + line.descricaoCor;
        grid->addWidget(label(QString::number(row)), row, 0);
        grid->addWidget(product, row, 1);
        grid->addWidget(label(line.marca.isEmpty() ? QStringLiteral("—") : line.marca), row, 2);
        grid->addWidget(label(service), row, 3);
        grid->addWidget(label(cor), row, 4);
        grid->addWidget(label(line.preco.toString()), row, 5);
        if (!line.urlFoto.isEmpty()) {
            grid->addWidget(thumbnail(line.urlFoto), row, 6);
        } else {
            grid->addWidget(label(QStringLiteral("—")), row, 6);
        }
        ++row;
    }
    // The footer goes on the row after the last line: with three lines that is row 4, with the
    // count under "Produto" and the sum of the lines (not valorTotal) under "Preço".
    grid->addWidget(label(PedidoTexts::pieces(pedido.lstProdutos.size()), "cardTitle"), row, 1);
    grid->addWidget(label(pedido.somaItens().toString(), "cardTitle"), row, 5);
    m_layout->addWidget(table);
    m_layout->addStretch();
}
