/*
 * Shows the chosen label on a button and, on click, builds a fresh popup frame with a search
 * field, a status label, a result list and a create entry. Typing feeds the SearchQuery, whose
 * changed signal calls refresh to rebuild the list. close() cancels the query, schedules the popup
 * for deletion and nulls the part pointers; a destroyed handler does the same when the popup goes
 * away on its own. Keys typed in the field are caught by the event filter, which moves the
 * highlight between the rows and the create entry, and picks on Enter.
 */
#include "components/SearchSelect.h"

#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pause between showing the popup and putting focus in its search field.
constexpr int kFocusDelayMs = 50;
} // namespace

SearchSelect::SearchSelect(Theme &theme, SearchQuery::Fetcher fetcher, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_query(new SearchQuery(std::move(fetcher), this))
    , m_button(new QPushButton(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("searchSelect"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_button->setObjectName(QStringLiteral("customSelect"));
    m_button->setMinimumHeight(36);
    // A long name is cut rather than widening the form it stands in.
    m_button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_button, 1);
    m_clear->setToolTip(tr("Limpar seleção"));
    m_clear->setAccessibleName(tr("Limpar seleção"));
    m_clear->setText(QStringLiteral("×"));
    m_clear->setAutoRaise(true);
    row->addWidget(m_clear);
    connect(m_button, &QPushButton::clicked, this, &SearchSelect::open);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        setSelection({}, {});
        Q_EMIT cleared();
    });
    connect(m_query, &SearchQuery::changed, this, &SearchSelect::refresh);
    // Starts with the placeholder shown and the cross hidden.
    setSelection({}, {});
}

void SearchSelect::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    // With a value chosen, the button keeps its label.
    if (m_value.isEmpty())
        setSelection({}, {});
}

void SearchSelect::setSearchPlaceholder(const QString &text)
{
    m_searchPlaceholder = text;
}

void SearchSelect::setSelection(const QString &value, const QString &label)
{
    m_value = value;
    m_button->setText(value.isEmpty() ? m_placeholder : label);
    m_button->setProperty("placeholder", value.isEmpty());
    // Unpolishing and polishing again makes style sheet rules that select on the placeholder
    // property apply to its new value.
    m_button->style()->unpolish(m_button);
    m_button->style()->polish(m_button);
    // The cross shows only for a chosen value on an enabled picker.
    m_clear->setVisible(!value.isEmpty() && isEnabled());
}

void SearchSelect::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_clear->setVisible(!m_value.isEmpty() && isEnabled());
    QWidget::changeEvent(event);
}

SearchSelect::~SearchSelect()
{
    // Popups are children: going with this picker, they would tell it, half
    // destroyed by then, that they went.
    for (QObject *child : children())
        disconnect(child, &QObject::destroyed, this, nullptr);
}

bool SearchSelect::isOpen() const
{
    return m_popup && m_popup->isVisible();
}

void SearchSelect::open()
{
    if (isOpen())
        return;
    // Each opening builds a new popup; the query is reset to an empty text, which answers with the
    // minimum-length status.
    buildPopup();
    m_query->setText(QString());
    const QPoint below = m_button->mapToGlobal(QPoint(0, m_button->height() + 4));
    // The popup is as wide as the button, but at least 360 px.
    m_popup->setFixedWidth(std::max(m_button->width(), 360));
    m_popup->move(below);
    m_popup->show();
    // The field is the timer's context, so the call is dropped if the popup goes first.
    QTimer::singleShot(kFocusDelayMs, m_field, [field = m_field] { field->setFocus(); });
}

void SearchSelect::close()
{
    m_query->cancel();
    if (m_popup) {
        m_popup->hide();
        // Deleted later rather than now: close() is called from slots of the popup's own children,
        // such as a list click or Escape in the field's filter.
        m_popup->deleteLater();
        m_popup = nullptr;
        m_field = nullptr;
        m_list = nullptr;
        m_status = nullptr;
        m_create = nullptr;
    }
    m_enterPending = false;
    m_createHighlighted = false;
}

void SearchSelect::buildPopup()
{
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("popover"));
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    // Covers the popup going away without close(), as a Qt::Popup with WA_DeleteOnClose does on a
    // click outside it.
    connect(m_popup, &QObject::destroyed, this, [this] {
        if (m_popup)
            return; // an older popup, put away by close()
        m_query->cancel();
        m_field = nullptr;
        m_list = nullptr;
        m_status = nullptr;
        m_create = nullptr;
    });
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    m_field = new QLineEdit(m_popup);
    m_field->setPlaceholderText(m_searchPlaceholder);
    m_field->setObjectName(QStringLiteral("searchSelectField"));
    // Arrow keys, Enter and Escape typed in the field are handled by eventFilter.
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    m_status = new QLabel(m_popup);
    m_status->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_status);
    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("selectList"));
    m_list->setMouseTracking(true);
    m_list->setMaximumHeight(280);
    // The list and the create entry take no focus, so typing always stays in the field.
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list);
    m_create = new QPushButton(m_popup);
    m_create->setObjectName(QStringLiteral("searchSelectCreate"));
    m_create->setFlat(true);
    m_create->setIcon(SvgIcons::icon(QStringLiteral("plus"), m_theme.color(QStringLiteral("primary")), 16));
    m_create->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_create);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A pending Enter belonged to the older text.
        m_enterPending = false;
        m_query->setText(text);
    });
    connect(m_list, &QListWidget::itemEntered, this, [this](QListWidgetItem *item) { highlight(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_create, &QPushButton::clicked, this, &SearchSelect::create);
    refresh();
}

void SearchSelect::refresh()
{
    if (!m_popup)
        return;
    m_status->setText(m_query->status());
    // The list is rebuilt on every change of the query.
    m_list->clear();
    for (const SelectOption &option : m_query->options()) {
        auto *item = new QListWidgetItem(option.description.isEmpty()
                                             ? option.label
                                             : QString(option.label + QLatin1Char('\n') + option.description),
                                         m_list);
        item->setData(Qt::UserRole, option.value);
        // The value already chosen is shown in bold.
        if (option.value == m_value) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    m_list->setVisible(!m_query->options().isEmpty());
    // The first result is highlighted as soon as it arrives, so Enter picks
    // it; creating needs its entry highlighted or clicked.
    m_createHighlighted = false;
    m_list->setCurrentRow(m_query->options().isEmpty() ? -1 : 0);
    const QString typed = m_query->text().trimmed();
    // The create entry shows for any typed text, results or not.
    m_create->setVisible(!typed.isEmpty());
    refreshCreate();
    m_popup->adjustSize();
    // A waiting Enter is settled once the current text is answered: it picks the first result, or
    // nothing when there is none.
    if (m_enterPending && m_query->isAnswered()) {
        m_enterPending = false;
        if (!m_query->options().isEmpty())
            pick(0);
    }
}

void SearchSelect::refreshCreate()
{
    const QString typed = m_query->text().trimmed();
    // The Enter hint is added only while the create entry is highlighted.
    m_create->setText(tr("Criar “%1”").arg(typed) +
                      (m_createHighlighted ? QStringLiteral("    Enter") : QString()));
    m_create->setProperty("highlighted", m_createHighlighted);
    m_create->style()->unpolish(m_create);
    m_create->style()->polish(m_create);
}

void SearchSelect::highlight(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    m_createHighlighted = false;
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
    refreshCreate();
}

void SearchSelect::highlightCreate()
{
    // Only reachable while text is typed.
    if (!m_create->isVisible())
        return;
    m_createHighlighted = true;
    m_list->setCurrentRow(-1);
    refreshCreate();
}

void SearchSelect::pick(int row)
{
    if (row < 0 || row >= m_query->options().size())
        return;
    const SelectOption option = m_query->options().at(row);
    // Closed first, then the selection shown, then the signal sent, so its slots see the new
    // value.
    close();
    setSelection(option.value, option.label);
    Q_EMIT picked(option.value, option.label);
}

void SearchSelect::create()
{
    // Read before close() tears the popup down.
    const QString text = m_query->text().trimmed();
    close();
    Q_EMIT createRequested(text);
}

bool SearchSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int count = m_list->count();
        switch (key->key()) {
        case Qt::Key_Down:
            // With three rows, Down moves from row 0 to 1 and from 1 to 2; from row 2, or with no
            // rows, it goes to the create entry, which ignores it while hidden.
            if (m_list->currentRow() >= 0 && m_list->currentRow() < count - 1)
                highlight(m_list->currentRow() + 1);
            else if (m_list->currentRow() == count - 1 || count == 0)
                highlightCreate();
            return true;
        case Qt::Key_Up:
            // Up from the create entry returns to the last row; on row 0 it stays there.
            if (m_createHighlighted && count > 0)
                highlight(count - 1);
            else if (count > 0)
                highlight(std::max(m_list->currentRow() - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter acts on the results of the text now in the field: before
            // they arrive it waits for them.
            if (m_createHighlighted)
                create();
            else if (!m_query->isAnswered())
                m_enterPending = !m_query->text().trimmed().isEmpty();
            else if (m_list->currentRow() >= 0)
                pick(m_list->currentRow());
            // Every handled key is consumed, so the line edit never sees it.
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
