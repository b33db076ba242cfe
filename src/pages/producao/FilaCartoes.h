#pragma once

#include <QWidget>

class FilaPedidosModel;
class QGridLayout;
class QLabel;
class QPushButton;
class Theme;

// The queue with no order chosen: a heading with the number waiting, a grid
// of cards for the first orders (one, two or three columns by width), the
// line for those beyond, or a green pill when nothing waits. Pressing a card
// chooses its order.
class FilaCartoes final : public QWidget
{
    Q_OBJECT

public:
    FilaCartoes(FilaPedidosModel &fila, Theme &theme, const QString &titulo, const QString &vazia,
                QWidget *parent = nullptr);

    QList<QPushButton *> cartoes() const { return m_cartoes; }

Q_SIGNALS:
    void escolhido(int rol);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void arrange();
    QPushButton *cartao(int index);

    FilaPedidosModel &m_fila;
    Theme &m_theme;
    QWidget *m_cheia;
    QLabel *m_badge;
    QGridLayout *m_grid;
    QLabel *m_mais;
    QLabel *m_vazia;
    QList<QPushButton *> m_cartoes;
    int m_colunas = 0;
};
