/*
 * Builds an order picker from a wide push button and a square side button, plus a Qt::Popup frame
 * holding a filter field, a list over FilaPedidosModel drawn by LinhaDelegate, and a label for
 * when no row is shown. Typing in the field sets the model's filter, and each model reset resizes
 * the list and toggles the empty label. A click on a row or Enter in the field closes the popup,
 * clears the field and emits escolhido with the row's rol. refreshButton derives the button's
 * text, enabled state, placeholder property and side icon from m_titulo, m_carregando and the
 * popup's visibility, so every change to those calls it.
 */
#include "pages/producao/PedidoPicker.h"

#include "components/StatusTagPalette.h"
#include "pages/producao/FilaPedidosModel.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Used both as the delegate's row height and in refreshEmpty's list height, so the two stay equal.
constexpr int kRowHeight = 48;

// Two lines per order: its title, and beneath it the deadline; a tick on the
// chosen one.
class LinhaDelegate final : public QStyledItemDelegate
{
public:
    // prazo is a format with %1 for the date. colorir turns on colouring by days left.
    LinhaDelegate(Theme &theme, QString prazo, bool colorir, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_theme(theme)
        , m_prazo(std::move(prazo))
        , m_colorir(colorir)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, kRowHeight}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool chosen = index.data(FilaPedidosModel::SelecionadoRole).toBool();
        // Hovered and selected rows get the same accent box as the chosen one, so keyboard moves
        // made through the filter field show in the list.
        const bool hover = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        const QRect box = option.rect.adjusted(4, 2, -4, -2);
        if (chosen || hover) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_theme.color(QStringLiteral("accent")));
            painter->drawRoundedRect(box, 6, 6);
        }
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(m_theme.color(QStringLiteral("foreground")));
        // Leaves 34 px at the right for the 16 px tick drawn at box.right() - 26. The title is
        // drawn at the top and the deadline at the bottom of this same rectangle.
        const QRect text = box.adjusted(10, 4, -34, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
        font.setWeight(QFont::Normal);
        font.setPixelSize(12);
        painter->setFont(font);
        const QString data = index.data(FilaPedidosModel::PrazoRole).toString();
        QColor color = m_theme.color(QStringLiteral("muted-foreground"));
        if (m_colorir) {
            const QVariant dias = index.data(FilaPedidosModel::DiasRole);
            // A row without a day count passes nullopt. A Neutral answer keeps the muted colour,
            // and any other variant takes its palette mark colour for the current theme.
            const auto variant = PrazoPedido::cor(dias.isValid() ? std::optional<int>(dias.toInt()) : std::nullopt,
                                                  PrazoPedido::Alem::Neutro);
            if (variant != StatusTagSpec::Variant::Neutral)
                color = StatusTagPalette::colors(variant, m_theme.isDark()).mark;
        }
        painter->setPen(color);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          m_prazo.arg(data.isEmpty() ? QStringLiteral("—") : data));
        if (chosen) {
            const QPixmap tick = SvgIcons::pixmap(QStringLiteral("check"), m_theme.color(QStringLiteral("primary")), 16);
            painter->drawPixmap(box.right() - 26, box.center().y() - 8, tick);
        }
        painter->restore();
    }

private:
    Theme &m_theme;
    QString m_prazo;
    bool m_colorir;
};

} // namespace

PedidoPicker::PedidoPicker(FilaPedidosModel &fila, Theme &theme, Textos textos, QWidget *parent)
    : QWidget(parent)
    , m_fila(fila)
    , m_theme(theme)
    , m_textos(std::move(textos))
{
    setObjectName(QStringLiteral("pedidoPicker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("pickerButton"));
    m_button->setMinimumHeight(44);
    row->addWidget(m_button, 1);
    m_side = new QToolButton(this);
    m_side->setObjectName(QStringLiteral("pickerSide"));
    m_side->setFixedSize(44, 44);
    row->addWidget(m_side);

    // A separate top-level window, which is why open() places it in global coordinates.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("popover"));
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(8, 8, 8, 8);
    m_filterField = new QLineEdit(m_popup);
    m_filterField->setObjectName(QStringLiteral("pickerFilter"));
    m_filterField->setPlaceholderText(m_textos.filtro);
    m_filterField->setClearButtonEnabled(true);
    column->addWidget(m_filterField);
    m_list = new QListView(m_popup);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setModel(&m_fila);
    // Parented to the list, so the delegate is deleted with it.
    m_list->setItemDelegate(new LinhaDelegate(theme, m_textos.prazo, m_textos.colorirPrazo, m_list));
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(m_list);
    m_empty = new QLabel(m_textos.semResultados, m_popup);
    m_empty->setObjectName(QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(48);
    column->addWidget(m_empty);
    // The field is watched for keys and the popup for Hide, which eventFilter handles.
    m_filterField->installEventFilter(this);
    m_popup->installEventFilter(this);

    connect(m_button, &QPushButton::clicked, this, [this] { isOpen() ? close() : open(); });
    // With no title the side button toggles the list like the main button. With a title it asks
    // for the selection to be cleared.
    connect(m_side, &QToolButton::clicked, this, [this] {
        if (m_titulo.isEmpty())
            isOpen() ? close() : open();
        else
            Q_EMIT limpar();
    });
    connect(m_filterField, &QLineEdit::textChanged, &m_fila, &FilaPedidosModel::setFiltro);
    // The list height and the empty label follow model resets only.
    connect(&m_fila, &QAbstractItemModel::modelReset, this, &PedidoPicker::refreshEmpty);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
    connect(&theme, &Theme::changed, this, &PedidoPicker::refreshButton);
    refreshButton();
    refreshEmpty();
}

void PedidoPicker::setCarregando(bool carregando)
{
    m_carregando = carregando;
    refreshButton();
}

void PedidoPicker::setTitulo(const QString &titulo)
{
    m_titulo = titulo;
    refreshButton();
}

bool PedidoPicker::isOpen() const
{
    return m_popup->isVisible();
}

void PedidoPicker::open()
{
    // Refused while the queue loads, and the button is disabled then too. The popup opens 4 px
    // below the picker, at its width.
    if (m_carregando)
        return;
    const QPoint below = mapToGlobal(QPoint(0, height() + 4));
    m_popup->setFixedWidth(width());
    m_popup->move(below);
    m_popup->show();
    // Gives the field the focus, so typing, arrows, Enter and Escape reach eventFilter.
    m_filterField->setFocus();
    refreshButton();
}

void PedidoPicker::close()
{
    m_popup->hide();
    refreshButton();
}

void PedidoPicker::chooseRow(int row)
{
    // The rol is read before the field is cleared, because clearing it sets the model's filter
    // again and the row could then name another order.
    const int rol = m_fila.index(row).data(FilaPedidosModel::RolRole).toInt();
    close();
    m_filterField->clear();
    Q_EMIT escolhido(rol);
}

bool PedidoPicker::eventFilter(QObject *watched, QEvent *event)
{
    // A press outside closes the list without asking: the chevron follows.
    if (watched == m_popup && event->type() == QEvent::Hide)
        refreshButton();
    if (watched == m_filterField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_fila.rowCount() > 0) {
            // Without a current row, currentIndex() gives -1, so Enter picks row 0.
            chooseRow(std::max(m_list->currentIndex().row(), 0));
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Moving from no current row, Down goes to row 0 and Up stays at 0. At the last row,
            // Down stays put.
            const int row = std::clamp(m_list->currentIndex().row() + step, 0, m_fila.rowCount() - 1);
            m_list->setCurrentIndex(m_fila.index(row));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Consumed so Escape goes no further than closing the list.
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PedidoPicker::refreshButton()
{
    // The title comes first, then the loading text, then the empty text.
    const QString text = !m_titulo.isEmpty() ? m_titulo : m_carregando ? m_textos.carregando : m_textos.vazio;
    m_button->setText(text);
    m_button->setProperty("placeholder", m_titulo.isEmpty());
    // Style sheets do not re-read a dynamic property on their own, so an unpolish and polish apply
    // the placeholder look.
    m_button->style()->unpolish(m_button);
    m_button->style()->polish(m_button);
    m_button->setEnabled(!m_carregando);
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    if (m_titulo.isEmpty()) {
        // The chevron follows the popup's visibility, so open, close and the Hide event all call
        // this function.
        m_side->setIcon(SvgIcons::icon(isOpen() ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), muted));
        m_side->setToolTip({});
    } else {
        m_side->setIcon(SvgIcons::icon(QStringLiteral("x"), muted));
        m_side->setToolTip(tr("Limpar seleção"));
    }
}

void PedidoPicker::refreshEmpty()
{
    const bool none = m_fila.rowCount() == 0;
    // As high as its rows, up to the most it may take; beyond that it scrolls.
    m_list->setFixedHeight(std::min(m_textos.alturaMaxima, m_fila.rowCount() * kRowHeight + 4));
    m_list->setVisible(!none);
    m_empty->setVisible(none);
}
