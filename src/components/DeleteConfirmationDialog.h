#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QJsonObject>

#include <functional>

class QPushButton;
class Theme;

// The confirmation before a permanent delete: the warning, the item's name
// between double quotation marks, "Cancelar" and "Sim, excluir". While the
// delete runs both buttons are disabled and the red one reads "Excluindo...";
// success or failure, the dialog then closes and reports.
class DeleteConfirmationDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString description;
        QString itemName; // empty: no name line
    };
    using Deleter = std::function<QCoro::Task<>(const QJsonObject &)>;

    DeleteConfirmationDialog(const QJsonObject &item, Deleter onDelete, const Texts &texts, Theme &theme,
                             QWidget *parent);

    bool isDeleting() const { return m_deleting; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The failure's message, "Erro desconhecido" when it has none.
    static QString messageOf(std::exception_ptr failure);

Q_SIGNALS:
    void deleted();
    void failed(const QString &message);

public Q_SLOTS:
    void reject() override;

private:
    QCoro::Task<> confirm();
    void setDeleting(bool deleting);

    QJsonObject m_item;
    Deleter m_onDelete;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    bool m_deleting = false;
};
