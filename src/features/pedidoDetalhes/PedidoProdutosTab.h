#pragma once

#include "platform/LinkOpener.h"

#include <QWidget>

class QVBoxLayout;
struct Pedido;
class Theme;

// The "Produtos" tab: one row per piece or weight lot, with a thumbnail of its
// photo that opens the photo with the system's application.
class PedidoProdutosTab final : public QWidget
{
    Q_OBJECT

public:
    PedidoProdutosTab(Theme &theme, QWidget *parent = nullptr);

    // Tests watch what would be handed to the system.
    void setLinkOpener(LinkOpener opener) { m_links = std::move(opener); }

    void populate(const Pedido &pedido);

private:
    QWidget *thumbnail(const QString &address);

    Theme &m_theme;
    LinkOpener m_links;
    QVBoxLayout *m_layout = nullptr;
};
