/*
 * Makes a trash-icon tool button that, on click, opens a DeleteConfirmationDialog for its current
 * item. It relays the dialog's deleted and failed signals as succeeded and failed. Empty option
 * texts are filled with defaults, and the icon is redrawn in the theme's destructive colour
 * whenever the theme changes.
 */
#include "components/DeleteWithConfirmation.h"

#include "ui/SvgIcons.h"
#include "ui/Theme.h"

DeleteWithConfirmation::DeleteWithConfirmation(const QJsonObject &item,
                                               DeleteConfirmationDialog::Deleter onDelete,
                                               std::function<QString(const QJsonObject &)> getItemName,
                                               const Options &options, Theme &theme, QWidget *parent)
    : QToolButton(parent)
    , m_item(item)
    , m_onDelete(std::move(onDelete))
    , m_getItemName(std::move(getItemName))
    , m_options(options)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("deleteButton"));
    if (m_options.title.isEmpty())
        m_options.title = tr("Excluir Item");
    if (m_options.description.isEmpty())
        m_options.description = tr("Você está prestes a excluir permanentemente este item:");
    if (m_options.buttonTitle.isEmpty())
        m_options.buttonTitle = tr("Excluir");
    setToolTip(m_options.buttonTitle);
    setAccessibleName(m_options.buttonTitle);
    const char *variant = m_options.variant == Variant::Ghost     ? "ghost"
                          : m_options.variant == Variant::Outline ? "outline"
                                                                  : "default";
    setProperty("variant", QLatin1String(variant));
    connect(this, &QToolButton::clicked, this, [this] { openConfirmation(); });
    connect(&theme, &Theme::changed, this, &DeleteWithConfirmation::refreshIcon);
    refreshIcon();
}

void DeleteWithConfirmation::refreshIcon()
{
    // Icon side per size option: Lg 24, Md 20 and Sm 16 pixels.
    const int size = m_options.size == Size::Lg ? 24 : m_options.size == Size::Md ? 20 : 16;
    setIconSize(QSize(size, size));
    setIcon(SvgIcons::icon(QStringLiteral("trash-2"), m_theme.color(QStringLiteral("destructive")), size));
}

DeleteConfirmationDialog *DeleteWithConfirmation::openConfirmation()
{
    // While an earlier dialog still exists, that dialog is returned instead of a second one being
    // opened.
    if (m_dialog)
        return m_dialog;
    // Without a name getter the name is empty, and the dialog then shows no name line.
    const QString name = m_getItemName ? m_getItemName(m_item) : QString();
    // The dialog takes the item as it is now, so a later setItem() does not reach an open dialog.
    // It is parented to the top-level window, and open() returns at once.
    m_dialog = new DeleteConfirmationDialog(
        m_item, m_onDelete, {m_options.title, m_options.description, name}, m_theme, window());
    connect(m_dialog, &DeleteConfirmationDialog::deleted, this, &DeleteWithConfirmation::succeeded);
    connect(m_dialog, &DeleteConfirmationDialog::failed, this, &DeleteWithConfirmation::failed);
    m_dialog->open();
    return m_dialog;
}
