/*
 * Implements a drop-down button whose list is a SelectPopup created on open and destroyed on
 * close; m_popup being non-null is what "open" means. While the list is open, an application-wide
 * event filter closes it on a press outside the button and list, or when the button or window
 * hides, and places it again when the button or an ancestor moves or resizes. SelectState does the
 * arithmetic: finding the chosen option, stepping between options, and deciding the list's
 * geometry. refresh redraws the button's text, icon and style properties after every change of
 * options, value, placeholder, theme or open state.
 */
#include "components/CustomSelect.h"

#include "components/SelectPopup.h"
#include "components/SelectState.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

CustomSelect::CustomSelect(Theme &theme, QWidget *parent)
    : QPushButton(parent)
    , m_theme(theme)
    , m_placeholder(tr("Selecione uma opção"))
{
    setObjectName(QStringLiteral("customSelect"));
    setProperty("dropDown", true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setCompact(false);
    // A click toggles the list, so a second click on the button closes it.
    connect(this, &QPushButton::clicked, this, [this] { isOpen() ? close() : open(); });
    connect(&theme, &Theme::changed, this, &CustomSelect::refresh);
    refresh();
}

CustomSelect::~CustomSelect()
{
    // The popup's parent is the window, not this button, so it is deleted here; the QPointer is
    // null if it was already destroyed.
    delete m_popup;
}

void CustomSelect::setOptions(const SelectOptions &options)
{
    m_options = options;
    // Reopening builds a new list from the new options.
    if (isOpen()) {
        close();
        open();
    }
    refresh();
}

void CustomSelect::setValue(const QString &value)
{
    m_value = value;
    refresh();
}

void CustomSelect::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    refresh();
}

int CustomSelect::widestOption(const QFontMetrics &metrics) const
{
    int widest = 0;
    bool icons = false;
    for (const SelectOption &option : m_options) {
        widest = std::max(widest, metrics.horizontalAdvance(option.label));
        icons |= !option.icon.isEmpty();
    }
    // 16 pixels are added for the icon and 6 for the gap after it, but only when some option has
    // an icon.
    return widest + (icons ? 16 + 6 : 0);
}

int CustomSelect::wholeLabelWidth() const
{
    ensurePolished();
    // The stylesheet's 12 pixels before the text and 36 for the chevron, with the border.
    return widestOption(fontMetrics()) + 12 + 36 + 4;
}

void CustomSelect::setCompact(bool compact)
{
    // 32 pixels tall when compact, 44 otherwise; the "compact" property lets the stylesheet match
    // either.
    setFixedHeight(compact ? 32 : 44);
    setProperty("compact", compact);
}

bool CustomSelect::isOpen() const
{
    return m_popup != nullptr;
}

SelectPopup *CustomSelect::popup() const
{
    return m_popup;
}

void CustomSelect::open()
{
    if (isOpen() || !isEnabled())
        return;
    // Parented to the top-level window, so the list can float over sibling widgets outside the
    // button's own parent.
    m_popup = new SelectPopup(m_options, m_value, m_theme, window());
    connect(m_popup, &SelectPopup::chosen, this, [this](const QString &value) { choose(value, true); });
    connect(m_popup, &SelectPopup::dismissed, this, [this] {
        close();
        setFocus(Qt::PopupFocusReason);
    });
    place();
    m_popup->show();
    m_popup->raise();
    m_popup->setFocus(Qt::PopupFocusReason);
    // Removed again in close; without it, outside clicks and moves would go unseen.
    qApp->installEventFilter(this);
    refresh();
}

void CustomSelect::close()
{
    if (!m_popup)
        return;
    qApp->removeEventFilter(this);
    m_popup->hide();
    // deleteLater rather than delete, because close can run inside the popup's own chosen or
    // dismissed signal.
    m_popup->deleteLater();
    m_popup = nullptr;
    refresh();
}

void CustomSelect::choose(const QString &value, bool closeList)
{
    // Computed before m_value is overwritten, so valueChosen fires only on a real change and
    // choosing the current option emits nothing.
    const bool changed = value != m_value;
    m_value = value;
    if (closeList) {
        close();
        setFocus(Qt::PopupFocusReason);
    }
    refresh();
    if (changed)
        Q_EMIT valueChosen(value);
}

void CustomSelect::place()
{
    if (!m_popup)
        return;
    QWidget *top = window();
    // Button and boundary are expressed in the window's coordinates, the same space as the popup's
    // geometry.
    const QRect button(mapTo(top, QPoint(0, 0)), size());
    std::optional<QRect> boundary;
    if (m_boundary)
        boundary = QRect(m_boundary->mapTo(top, QPoint(0, 0)), m_boundary->size());
    // The list is as wide as its longest option: the item padding on both
    // sides, the list's inset and a scroll bar when it scrolls.
    m_popup->ensurePolished();
    const int count = static_cast<int>(m_options.size());
    // The list scrolls when all its rows plus the frame exceed the height SelectState allows for
    // that count; only then is scroll-bar width added.
    const bool scrolls = count * SelectState::rowHeight + SelectState::frame > SelectState::expectedHeight(count);
    // 2 * 10 is the item padding on both sides and 12 the list's inset, matching the comment
    // above.
    const int content = widestOption(m_popup->fontMetrics()) + 2 * 10 + 12 +
                        (scrolls ? m_popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_popup) : 0);
    const auto placement = SelectState::place(button, count, top->rect(), boundary, content);
    m_popup->setGeometry(placement.geometry);
    m_popup->setProperty("above", placement.above);
}

void CustomSelect::refresh()
{
    const std::optional<int> index = SelectState::indexOf(m_options, m_value);
    const SelectOption *option = index ? &m_options.at(*index) : nullptr;
    setText(option ? option->label : m_placeholder);
    // Keyed on an empty value, not on a failed match, so an unknown non-empty value shows the
    // placeholder text without the muted style.
    setProperty("placeholder", m_value.isEmpty());
    const QColor iconColor = m_theme.color(QStringLiteral("foreground"));
    setIcon(option && !option->icon.isEmpty() ? SvgIcons::icon(option->icon, iconColor, 16) : QIcon());
    setAccessibleName(text());
    // Unpolish and polish make the stylesheet re-read the dynamic properties just changed.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void CustomSelect::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Keypad Enter carries KeypadModifier, so it is accepted alongside unmodified keys.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            isOpen() ? close() : open();
            return;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The arrows change the value without opening the list; closeList is false, so an open
            // list stays open.
            if (const auto next = SelectState::step(m_options, m_value, key == Qt::Key_Down))
                choose(*next, false);
            return;
        }
        if (key == Qt::Key_Escape && isOpen()) {
            close();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

void CustomSelect::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    const QPixmap chevron = SvgIcons::pixmap(QStringLiteral("chevron-down"), muted, 16);
    // The chevron sits 28 pixels from the right edge, vertically centred.
    const QPoint at(width() - 28, (height() - 16) / 2);
    if (isOpen()) {
        // Rotating 180 degrees about the chevron's centre (offset 8 for a 16-pixel image) turns it
        // over in place.
        painter.translate(at.x() + 8, at.y() + 8);
        painter.rotate(180);
        painter.drawPixmap(-8, -8, chevron);
    } else {
        painter.drawPixmap(at, chevron);
    }
}

bool CustomSelect::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only while open; this also covers events already queued after close.
    if (!m_popup)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const bool onButton = rect().contains(mapFromGlobal(global));
        // The press is tested against both rectangles in global coordinates, so a press on either
        // keeps the list open.
        const bool onList = m_popup->rect().contains(m_popup->mapFromGlobal(global));
        if (!onButton && !onList)
            close();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize: {
        // Anything scrolled or resized around the button: place the list again.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Moves of the popup itself are ignored, so placing it does not trigger placing it again.
        if (widget && widget != m_popup && (widget == this || widget->isAncestorOf(this)))
            place();
        break;
    }
    case QEvent::Hide:
        // Closing when the button or its window hides keeps a popup from lingering over a hidden
        // form.
        if (watched == this || watched == window())
            close();
        break;
    default:
        break;
    }
    // The filter never consumes events; they continue to their targets.
    return false;
}
