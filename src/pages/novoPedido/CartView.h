#pragma once

#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QList>
#include <QTimer>

class CartLineCard;
class NovoPedidoForm;
class QLabel;
class QLineEdit;

class QPushButton;
class QToolButton;
class QVBoxLayout;
class Theme;
class Toaster;

// The card "Itens do Pedido": the product search with its results, one card
// per line kept in step with the cart model (a new line adds one card, a
// change redraws only its card), and the count and total.
class CartView final : public QFrame
{
    Q_OBJECT

public:
    enum class Field
    {
        Servico,
        Cor,
        Marca,
        Preco
    };
    static constexpr int kFocusDelayMs = 50;
    static constexpr int kCloseResultsMs = 200;

    CartView(NovoPedidoForm &form, Theme &theme, Toaster &toaster, QWidget *parent = nullptr);
    ~CartView() override;

    QLineEdit *searchField() const { return m_search; }
    // The product search's results, laid over the window under the search
    // field (above it when the window ends first), six rows high at most.
    QListView *resultList() const { return m_results; }
    static constexpr int kShownResults = 6;
    CartLineCard *card(int row) const { return m_cards.value(row); }
    int cardCount() const { return static_cast<int>(m_cards.size()); }
    void focusSearch();
    // F1 to F4: a field of the last line; false when it has no such field.
    bool focusLastLine(Field field);
    // What can be done changed (customer, loading, permission).
    void refreshState();

Q_SIGNALS:
    void photoRequested(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The results follow the card when the cards above it grow or shrink.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(QVBoxLayout *layout);
    void buildSearch(QVBoxLayout *layout);
    void placeResults();
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    void resetCards();
    static void dropCard(QWidget *card);
    void rebindFrom(int row);
    void refreshFooter();
    void refreshResults();
    void addResult(int row);
    void enterPressed();

    NovoPedidoForm &m_form;
    Theme &m_theme;
    Toaster &m_toaster;
    QPushButton *m_lote;
    QPushButton *m_addItem;
    QFrame *m_notice;
    QLabel *m_noticeText;
    QLineEdit *m_search;
    QToolButton *m_escape;
    QLabel *m_searching;
    QPointer<QListView> m_results; // a child of the window while shown
    QWidget *m_empty;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QVBoxLayout *m_lines;
    QList<CartLineCard *> m_cards;
    QWidget *m_footer;
    QLabel *m_count;
    QLabel *m_total;
    QTimer m_closeResults;
    bool m_resultsOpen = false;
    bool m_editable = false;
};
