/*
 * Builds the open list of a select as a frameless list widget and reports what happens through two
 * signals. The constructor turns each option into a row that keeps its value under Qt::UserRole,
 * and it makes the row whose value matches the given one current. Clicking a row, or pressing
 * Return, Enter or Space, emits chosen with the stored value. Escape, Tab and Backtab emit
 * dismissed, and every other key goes to the list's own navigation.
 */
#include "components/SelectPopup.h"

#include "components/SelectState.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QKeyEvent>

SelectPopup::SelectPopup(const SelectOptions &options, const QString &value, Theme &theme, QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("selectList"));
    setProperty("dropDown", true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    for (const SelectOption &option : options) {
        auto *item = new QListWidgetItem(option.label, this);
        item->setData(Qt::UserRole, option.value);
        item->setSizeHint(QSize(0, SelectState::rowHeight));
        if (!option.icon.isEmpty()) {
            // The chosen row's icon is tinted primary-foreground and the others
            // popover-foreground, so the icon colour follows the row's state.
            const bool chosen = option.value == value;
            item->setIcon(SvgIcons::icon(option.icon,
                                         theme.color(chosen ? QStringLiteral("primary-foreground")
                                                            : QStringLiteral("popover-foreground")),
                                         16));
        }
        if (option.value == value)
            setCurrentItem(item);
    }
    // When no option holds the value, row 0 becomes current without being selected, so the arrows
    // and Enter start from the first option; an empty list keeps no current row.
    if (!currentItem() && count() > 0)
        setCurrentRow(0, QItemSelectionModel::NoUpdate);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT chosen(item->data(Qt::UserRole).toString()); });
}

void SelectPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current row, as in an empty list, the key is consumed and nothing is emitted.
        if (currentItem())
            Q_EMIT chosen(currentItem()->data(Qt::UserRole).toString());
        return;
    case Qt::Key_Escape:
        Q_EMIT dismissed();
        return;
    // Tab and Backtab are consumed here and emit dismissed instead of reaching the list.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        Q_EMIT dismissed();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}
