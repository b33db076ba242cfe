/*
 * Builds the order-items card: a header with the weight-lot and add buttons and a notice, the
 * product search field with its floating results list, one CartLineCard per cart line, and a
 * footer with the piece count and total. The cart model's rowsInserted, rowsRemoved, modelReset
 * and dataChanged signals drive insertCards, removeCards, resetCards and rebinding, so m_cards and
 * the m_lines layout stay index-aligned with cart rows. Whether the results show depends on
 * m_resultsOpen, on the form's canAddProducts and on the search's state. The field's event filter
 * turns arrows, Enter and Escape into search actions. refreshState has to be called whenever the
 * customer, loading or permission state changes, because nothing here listens for those.
 */
#include "pages/novoPedido/CartView.h"

#include "components/CustomSelect.h"
#include "components/Toaster.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/ProductResultDelegate.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CartView::CartView(NovoPedidoForm &form, Theme &theme, Toaster &toaster, QWidget *parent)
    : QFrame(parent)
    , m_form(form)
    , m_theme(theme)
    , m_toaster(toaster)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    buildHeader(layout);
    buildSearch(layout);

    // Empty state, visible only while the cart has no lines (toggled in refreshFooter opposite the
    // footer).
    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 16, 0, 16);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("hint"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyText);
    layout->addWidget(m_empty);

    // Holds only the line cards, so a card's index in this layout equals its cart row; insertCards
    // and removeCards rely on that.
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    layout->addLayout(m_lines);

    m_footer = new QWidget(this);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 6, 0, 0);
    m_count = new QLabel(m_footer);
    m_count->setObjectName(QStringLiteral("hint"));
    m_total = new QLabel(m_footer);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    m_total->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    footer->addWidget(m_count);
    footer->addStretch();
    footer->addWidget(m_total);
    layout->addWidget(m_footer);

    // Cards mirror the model row by row: inserts and removes add or drop cards at the same
    // indices, a reset rebuilds them all, and a data change rebinds just the rows it names.
    CartModel &cart = m_form.cart();
    connect(&cart, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertCards(first, last); });
    connect(&cart, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeCards(first, last); });
    connect(&cart, &QAbstractItemModel::modelReset, this, &CartView::resetCards);
    connect(&cart, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // The bound on m_cards.size() skips changed rows that have no card yet.
                for (int row = topLeft.row(); row <= bottomRight.row() && row < m_cards.size(); ++row)
                    m_cards.at(row)->bind(row);
            });
    // changed covers both line edits and total changes, so the count and total are recomputed on
    // each.
    connect(&cart, &CartModel::changed, this, &CartView::refreshFooter);

    // FocusOut on the field starts this and FocusIn stops it, so focus that leaves and returns
    // within kCloseResultsMs does not close the results; on timeout they close whatever the search
    // holds.
    m_closeResults.setSingleShot(true);
    m_closeResults.setInterval(kCloseResultsMs);
    connect(&m_closeResults, &QTimer::timeout, this, [this] {
        m_resultsOpen = false;
        refreshResults();
    });
    ProductSearch &search = m_form.search();
    connect(&search, &QAbstractItemModel::modelReset, this, &CartView::refreshResults);
    connect(&search, &ProductSearch::searchingChanged, this, &CartView::refreshResults);
    // A negative row means no highlight and is not scrolled to.
    connect(&search, &ProductSearch::highlightChanged, this, [this](int row) {
        if (row >= 0)
            m_results->scrollTo(m_form.search().index(row));
    });
    // Sets the initial enabled states, texts and footer before any model signal has arrived.
    refreshState();
    refreshFooter();
}

// m_results may have been reparented to the top window, so the card's own child cleanup would not
// reach it; the QPointer is null if the window already deleted it, and deleting null does nothing.
CartView::~CartView()
{
    delete m_results;
}

void CartView::hideEvent(QHideEvent *event)
{
    // The results stand over the window, not inside the card.
    if (m_results)
        m_results->hide();
    QFrame::hideEvent(event);
}

void CartView::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (m_results && m_results->isVisible())
        placeResults();
}

void CartView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_results && m_results->isVisible())
        placeResults();
}

// Lays the results over the window: the list is reparented there on first use and the window is
// watched so its resizes reposition the list. Height is min(results, kShownResults) rows plus both
// frame edges. It opens 4px under the field, or flips to 4px above it when it would come within
// 8px of the window bottom, never above y=8. Say rowHeight were 40 and frameWidth 1, with 10
// results, field at y=500, 38px high, window 700px: height 242, y=542; 784 > 692, so y=max(8,
// 254)=254.
void CartView::placeResults()
{
    QWidget *top = window();
    if (m_results->parentWidget() != top) {
        m_results->setParent(top);
        // Installed only when the parent changes, so the filter is added once per window.
        top->installEventFilter(this);
    }
    const int rows = std::min(static_cast<int>(m_form.search().rowCount()), kShownResults);
    const int height = rows * ProductResultDelegate::rowHeight + 2 * m_results->frameWidth();
    const QPoint field = m_search->mapTo(top, QPoint(0, 0));
    // From the field to the card's inner edge, under the key caps as well.
    const int right = mapTo(top, QPoint(contentsRect().right() - layout()->contentsMargins().right(), 0)).x();
    int y = field.y() + m_search->height() + 4;
    if (y + height > top->height() - 8)
        y = std::max(8, field.y() - 4 - height);
    // right is an inclusive pixel coordinate, hence the +1 in the width.
    m_results->setGeometry(field.x(), y, right - field.x() + 1, height);
}

void CartView::buildHeader(QVBoxLayout *layout)
{
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("shopping-cart"), m_theme.color(QStringLiteral("primary")), 18));
    auto *title = new QLabel(tr("Itens do Pedido"), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    head->addWidget(icon);
    head->addWidget(title);
    head->addStretch();
    m_lote = new QPushButton(SvgIcons::icon(QStringLiteral("scale"), QColor(QStringLiteral("#b45309")), 16),
                             tr("Lote por Peso"), this);
    m_lote->setObjectName(QStringLiteral("lotePorPeso"));
    m_lote->setToolTip(tr("Adicionar um lote de roupas mistas cobrado por peso"));
    m_lote->setStyleSheet(QStringLiteral("QPushButton { color: #b45309; border-color: #f59e0b; }"
                                         "QPushButton:disabled { color: palette(mid); border-color: palette(mid); }"));
    m_addItem = new QPushButton(SvgIcons::icon(QStringLiteral("plus"), m_theme.color(QStringLiteral("primary-foreground")), 16),
                                tr("Adicionar Item"), this);
    m_addItem->setProperty("variant", QStringLiteral("primary"));
    head->addWidget(m_lote);
    head->addWidget(m_addItem);
    layout->addLayout(head);
    // The lot and add buttons are enabled only by refreshState, when a customer allows products
    // and mayAdd holds.
    connect(m_lote, &QPushButton::clicked, this, [this] { m_form.addLote(); });
    connect(m_addItem, &QPushButton::clicked, this, &CartView::focusSearch);

    // The notice shows only while products cannot be added; its first line depends on loading (see
    // refreshState).
    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("warningBox"));
    auto *notice = new QVBoxLayout(m_notice);
    notice->setContentsMargins(12, 8, 12, 8);
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto *why = new QLabel(tr("Os preços dos produtos dependem da tabela de preços vinculada ao cliente."), m_notice);
    why->setObjectName(QStringLiteral("hint"));
    why->setWordWrap(true);
    notice->addWidget(m_noticeText);
    notice->addWidget(why);
    layout->addWidget(m_notice);
}

void CartView::buildSearch(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    // Its placeholder changes with the customer; its name stays.
    m_search->setAccessibleName(tr("Buscar produto"));
    m_search->addAction(SvgIcons::icon(QStringLiteral("scan-barcode"), m_theme.color(QStringLiteral("muted-foreground")), 16),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(38);
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);
    m_escape = new QToolButton(this);
    m_escape->setText(QStringLiteral("ESC"));
    m_escape->setObjectName(QStringLiteral("keyCapButton"));
    row->addWidget(m_escape);
    auto *f6 = new QLabel(QStringLiteral("F6"), this);
    f6->setObjectName(QStringLiteral("keyCap"));
    row->addWidget(f6);
    layout->addLayout(row);
    m_searching = new QLabel(tr("Buscando produtos..."), this);
    m_searching->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_searching);
    // Created as the card's child and hidden; placeResults moves it to the window the first time
    // it is shown.
    m_results = new QListView(this);
    m_results->setObjectName(QStringLiteral("productResults"));
    m_results->setModel(&m_form.search());
    m_results->setItemDelegate(new ProductResultDelegate(m_theme, m_results));
    m_results->setUniformItemSizes(true);
    m_results->setMouseTracking(true);
    // The list never takes focus, so typing stays in the field while hovering or clicking results.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->hide();
    // textEdited fires only for user typing, so the clear() calls here and in the event filter do
    // not start a search. Typing is ignored while no customer allows products.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_form.canAddProducts())
            return;
        m_resultsOpen = true;
        m_form.search().setText(text);
        m_escape->setVisible(!text.isEmpty());
    });
    connect(m_escape, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_form.search().clear();
        m_escape->hide();
        m_search->setFocus();
    });
    connect(m_results, &QListView::entered, this,
            [this](const QModelIndex &index) { m_form.search().setHighlighted(index.row()); });
    // Adds the product on mouse press rather than on release.
    connect(m_results, &QListView::pressed, this, [this](const QModelIndex &index) { addResult(index.row()); });
}

bool CartView::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the window that holds the floating results: only its resizes matter, and false
    // lets the window handle them as usual. The card itself is excluded so that its own events are
    // never treated as the window's.
    if (m_results && watched == m_results->parentWidget() && watched != this) {
        if (event->type() == QEvent::Resize && m_results->isVisible())
            placeResults();
        return false;
    }
    if (watched != m_search)
        return QFrame::eventFilter(watched, event);
    ProductSearch &search = m_form.search();
    switch (event->type()) {
    // Focus reopens the results and cancels a pending close, but only when products can be added.
    case QEvent::FocusIn:
        if (m_form.canAddProducts()) {
            m_closeResults.stop();
            m_resultsOpen = true;
            search.focused();
            refreshResults();
        }
        break;
    case QEvent::FocusOut:
        m_closeResults.start();
        break;
    // The handled keys return true so the line edit does not act on them as well; Up and Down move
    // the search highlight instead of the cursor.
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            search.moveHighlight(1);
            return true;
        case Qt::Key_Up:
            search.moveHighlight(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterPressed();
            return true;
        case Qt::Key_Escape:
            m_search->clear();
            search.clear();
            m_escape->hide();
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// The pick is awaited in a captureless coroutine lambda whose by-value parameters live in the
// coroutine frame; captures would dangle once the temporary lambda is gone. The QPointer tells
// whether the card was destroyed while waiting. The typed text is kept so that a pick is dropped
// if the field changed in the meantime.
void CartView::enterPressed()
{
    if (!m_form.canAddProducts() || !m_form.mayAdd())
        return;
    QPointer<CartView> self(this);
    const QString typed = m_search->text();
    [](QPointer<CartView> view, QString text) -> QCoro::Task<> {
        const ProductSearch::Pick pick = co_await view->m_form.search().pickForEnter();
        if (!view)
            co_return;
        if (!pick.error.isEmpty()) {
            view->m_toaster.error(pick.error);
            co_return;
        }
        if (pick.result && view->m_search->text() == text) {
            view->m_form.addProduct(*pick.result);
            view->m_search->clear();
            view->m_escape->hide();
            // Using view.data() as the context drops the refocus if the card is destroyed before
            // the delay ends.
            QTimer::singleShot(kFocusDelayMs, view.data(), [view] { view->m_search->setFocus(); });
        }
    }(self, typed);
}

void CartView::addResult(int row)
{
    const QList<ProductSearch::Result> &results = m_form.search().results();
    // Rejects rows outside the current results and adding without permission.
    if (row < 0 || row >= results.size() || !m_form.mayAdd())
        return;
    m_form.addProduct(results.at(row));
    m_search->clear();
    m_escape->hide();
    QTimer::singleShot(kFocusDelayMs, this, [this] { m_search->setFocus(); });
}

void CartView::focusSearch()
{
    if (m_search->isEnabled())
        m_search->setFocus();
}

// Works on the last card, which matches the last cart line. Lot lines have no colour or brand
// field, so Cor or Marca on a lot yields false and moves no focus.
bool CartView::focusLastLine(Field field)
{
    if (m_cards.isEmpty())
        return false;
    CartLineCard *last = m_cards.constLast();
    const bool lote = m_form.cart().lines().constLast().isLote();
    QWidget *target = nullptr;
    switch (field) {
    case Field::Servico:
        target = last->servicoField();
        break;
    case Field::Cor:
        target = lote ? nullptr : last->corField();
        break;
    case Field::Marca:
        target = lote ? nullptr : last->marcaField();
        break;
    case Field::Preco:
        target = last->precoField();
        break;
    }
    if (!target)
        return false;
    target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void CartView::insertCards(int first, int last)
{
    // New cards take the current permission; the duplicate and remove handlers check mayAdd again
    // at click time, since it may change later.
    const bool editable = m_form.mayAdd();
    for (int row = first; row <= last; ++row) {
        auto *card = new CartLineCard(m_form.cart(), m_theme, this);
        card->setEditable(editable);
        connect(card, &CartLineCard::duplicateRequested, this, [this](int at) {
            if (m_form.mayAdd())
                m_form.cart().duplicate(at);
        });
        connect(card, &CartLineCard::removeRequested, this, [this](int at) {
            if (m_form.mayAdd())
                m_form.cart().remove(at);
        });
        connect(card, &CartLineCard::photoRequested, this, &CartView::photoRequested);
        connect(card, &CartLineCard::precoConfirmed, this, &CartView::focusSearch);
        m_cards.insert(row, card);
        m_lines->insertWidget(row, card);
        card->bind(row);
    }
    // Cards after the inserted range moved down; with 5 cards and a row inserted at 2, the old
    // cards 2 to 4 are rebound as rows 3 to 5.
    rebindFrom(last + 1);
}

void CartView::removeCards(int first, int last)
{
    // A card may be removed from within its own button's click: it goes
    // once that click has returned.
    for (int row = last; row >= first; --row)
        dropCard(m_cards.takeAt(row));
    // Later cards moved up by the removed count and must learn their new rows.
    rebindFrom(first);
}

void CartView::dropCard(QWidget *card)
{
    // Hiding at once takes the card out of sight before its deferred deletion.
    card->hide();
    card->deleteLater();
}

void CartView::resetCards()
{
    for (CartLineCard *card : std::as_const(m_cards))
        dropCard(card);
    m_cards.clear();
    if (m_form.cart().rowCount() > 0)
        insertCards(0, m_form.cart().rowCount() - 1);
}

void CartView::rebindFrom(int row)
{
    for (int at = row; at < m_cards.size(); ++at)
        m_cards.at(at)->bind(at);
}

void CartView::refreshFooter()
{
    const CartModel &cart = m_form.cart();
    const int count = cart.rowCount();
    m_footer->setVisible(count > 0);
    m_empty->setVisible(count == 0);
    // One line per piece: 1 reads "1 peça", any other count, including 0, the plural.
    m_count->setText(count == 1 ? tr("1 peça") : tr("%1 peças").arg(count));
    m_total->setText(tr("Total do Pedido ") + QStringLiteral("R$ ") + CartModel::amountText(cart.total()));
}

void CartView::refreshResults()
{
    const ProductSearch &search = m_form.search();
    // The searching hint and the list are exclusive: the list shows only when open, no search is
    // running, there are results and the card is visible.
    const bool open = m_resultsOpen && m_form.canAddProducts();
    m_searching->setVisible(open && search.isSearching());
    const bool shown = open && !search.isSearching() && search.rowCount() > 0 && isVisible();
    if (shown) {
        // Placed before showing so that it first appears at the right spot, then raised above the
        // window's other children.
        placeResults();
        m_results->show();
        m_results->raise();
    } else {
        m_results->hide();
    }
}

void CartView::refreshState()
{
    const bool canAdd = m_form.canAddProducts();
    // Either loading flag switches the notice to the loading text.
    const bool loading = m_form.isClienteLoading() || m_form.isTabelaLoading();
    m_lote->setEnabled(canAdd && m_form.mayAdd());
    m_addItem->setEnabled(canAdd && m_form.mayAdd());
    m_notice->setVisible(!canAdd);
    m_noticeText->setText(loading ? tr("Carregando dados do cliente...")
                                  : tr("Selecione um cliente primeiro para adicionar produtos"));
    m_search->setEnabled(canAdd);
    m_search->setPlaceholderText(canAdd ? tr("Digite código ou nome e pressione Enter")
                                        : tr("Selecione um cliente para buscar produtos..."));
    m_escape->setVisible(!m_search->text().isEmpty());
    m_emptyTitle->setText(canAdd ? tr("Nenhum produto adicionado") : tr("Selecione um cliente primeiro"));
    m_emptyText->setText(canAdd ? tr("Use o campo acima para buscar e adicionar")
                                : tr("Os preços dos produtos dependem da tabela vinculada ao cliente"));
    // Cards are updated only when mayAdd flips; m_editable starts false, and insertCards sets new
    // cards directly.
    if (m_editable != m_form.mayAdd()) {
        m_editable = m_form.mayAdd();
        for (CartLineCard *card : std::as_const(m_cards))
            card->setEditable(m_editable);
    }
    // The results stay open across a customer loss only while the field still holds text, so they
    // come back when products can be added again.
    if (!canAdd && m_search->text().isEmpty())
        m_resultsOpen = false;
    refreshResults();
}
