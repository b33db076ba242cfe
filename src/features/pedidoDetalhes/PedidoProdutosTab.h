#pragma once

#include <QWidget>

class QVBoxLayout;
struct Pedido;
class Theme;

// The "Produtos" tab: one row per piece or weight lot, with its photo.
class PedidoProdutosTab final : public QWidget
{
    Q_OBJECT

public:
    PedidoProdutosTab(Theme &theme, QWidget *parent = nullptr);

    void populate(const Pedido &pedido);

private:
    Theme &m_theme;
    QVBoxLayout *m_layout = nullptr;
};
