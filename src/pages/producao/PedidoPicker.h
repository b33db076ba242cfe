#pragma once

#include <QPointer>
#include <QWidget>

class FilaPedidosModel;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class Theme;

// The order picker of the production screens: a wide button with the chosen
// order, a clear button, and a drop-down list of the queue under a filter
// field. A press outside closes the list.
class PedidoPicker final : public QWidget
{
    Q_OBJECT

public:
    struct Textos
    {
        QString carregando;    // while the queue is read
        QString vazio;         // no order chosen
        QString filtro;        // the filter field's placeholder
        QString semResultados; // no order passes the filter
        QString prazo;         // the deadline line, with %1 for the date
        int alturaMaxima = 300;
        bool colorirPrazo = false; // deadlines coloured by the days left
    };

    PedidoPicker(FilaPedidosModel &fila, Theme &theme, Textos textos, QWidget *parent = nullptr);

    void setCarregando(bool carregando);
    // The loaded order's title, or empty.
    void setTitulo(const QString &titulo);

    bool isOpen() const;
    void open();
    void close();
    QLineEdit *filterField() const { return m_filterField; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    void escolhido(int rol);
    void limpar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshButton();
    void refreshEmpty();
    void chooseRow(int row);

    FilaPedidosModel &m_fila;
    Theme &m_theme;
    Textos m_textos;
    bool m_carregando = false;
    QString m_titulo;
    QPushButton *m_button;
    QToolButton *m_side;
    QFrame *m_popup;
    QLineEdit *m_filterField;
    QListView *m_list;
    QLabel *m_empty;
};
