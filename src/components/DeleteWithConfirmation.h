#pragma once

#include "components/DeleteConfirmationDialog.h"

#include <QPointer>
#include <QToolButton>

// The red trash button that asks before deleting: it opens the confirmation
// dialog for its item (without blocking), runs onDelete on "Sim, excluir" and
// reports through succeeded or failed (a failure without message becomes
// "Erro desconhecido"); the dialog closes either way.
class DeleteWithConfirmation final : public QToolButton
{
    Q_OBJECT

public:
    enum class Size { Sm, Md, Lg };
    enum class Variant { Default, Ghost, Outline };
    struct Options
    {
        QString title;        // "Excluir Item" when empty
        QString description;  // "Você está prestes a excluir permanentemente este item:" when empty
        QString buttonTitle;  // "Excluir" when empty
        Size size = Size::Sm;
        Variant variant = Variant::Default;
    };

    DeleteWithConfirmation(const QJsonObject &item, DeleteConfirmationDialog::Deleter onDelete,
                           std::function<QString(const QJsonObject &)> getItemName, const Options &options,
                           Theme &theme, QWidget *parent = nullptr);

    void setItem(const QJsonObject &item) { m_item = item; }
    // Opens the confirmation; also what a click does.
    DeleteConfirmationDialog *openConfirmation();
    DeleteConfirmationDialog *dialog() const { return m_dialog; }

Q_SIGNALS:
    void succeeded();
    void failed(const QString &message);

private:
    void refreshIcon();

    QJsonObject m_item;
    DeleteConfirmationDialog::Deleter m_onDelete;
    std::function<QString(const QJsonObject &)> m_getItemName;
    Options m_options;
    Theme &m_theme;
    QPointer<DeleteConfirmationDialog> m_dialog;
};
