/*
 * Shows the warning for one item and, on "Sim, excluir", runs the given deleter on it as a
 * coroutine. While the delete runs, setDeleting() disables both buttons and reject() refuses to
 * close, so Escape, "Cancelar" and a press around the dialog are all ignored. Success then leads
 * to done(Accepted) and deleted(). An exception leads to done(Rejected) and failed(), with a
 * message from messageOf().
 */
#include "components/DeleteConfirmationDialog.h"

#include "api/ApiError.h"
#include "ui/DialogBackdrop.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DeleteConfirmationDialog::DeleteConfirmationDialog(const QJsonObject &item, Deleter onDelete,
                                                   const Texts &texts, Theme &theme, QWidget *parent)
    : QDialog(parent)
    , m_item(item)
    , m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("deleteDialog"));
    setWindowTitle(texts.title);
    setAttribute(Qt::WA_DeleteOnClose);
    // A press around it cancels, as "Cancelar" does.
    DialogBackdrop::closeOnPress(this);
    setMinimumWidth(440);
    const QColor red = theme.color(QStringLiteral("destructive"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("deleteBadge"));
    badge->setFixedSize(48, 48);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(SvgIcons::pixmap(QStringLiteral("triangle-alert"), red, 24));
    top->addWidget(badge);
    auto *heading = new QVBoxLayout;
    auto *title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("deleteTitle"));
    heading->addWidget(title);
    auto *undoable = new QLabel(tr("Esta ação não pode ser desfeita."), this);
    undoable->setObjectName(QStringLiteral("muted"));
    heading->addWidget(undoable);
    top->addLayout(heading, 1);
    layout->addLayout(top);

    auto *alert = new QFrame(this);
    alert->setObjectName(QStringLiteral("deleteAlert"));
    auto *alertLayout = new QHBoxLayout(alert);
    auto *alertIcon = new QLabel(alert);
    alertIcon->setPixmap(SvgIcons::pixmap(QStringLiteral("triangle-alert"), red, 18));
    alertLayout->addWidget(alertIcon, 0, Qt::AlignTop);
    auto *alertText = new QVBoxLayout;
    auto *description = new QLabel(texts.description, alert);
    description->setObjectName(QStringLiteral("deleteDescription"));
    description->setWordWrap(true);
    alertText->addWidget(description);
    if (!texts.itemName.isEmpty()) {
        // The name is wrapped in double quotes and shown as plain text, so any markup in it is
        // displayed literally.
        auto *name = new QLabel(QStringLiteral("\"%1\"").arg(texts.itemName), alert);
        name->setObjectName(QStringLiteral("deleteItemName"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        alertText->addWidget(name);
    }
    alertLayout->addLayout(alertText, 1);
    layout->addWidget(alert);

    auto *question =
        new QLabel(tr("Tem certeza que deseja continuar? Esta ação irá remover permanentemente o item "
                      "selecionado e todos os dados associados."),
                   this);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(tr("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelDelete"));
    // Neither button is auto-default, so focusing "Sim, excluir" does not make Enter press it.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &DeleteConfirmationDialog::reject);
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(tr("Sim, excluir"), this);
    m_confirm->setObjectName(QStringLiteral("confirmDelete"));
    m_confirm->setProperty("variant", QStringLiteral("destructive"));
    m_confirm->setAutoDefault(false);
    // The returned task is not kept; confirm() runs on by itself.
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}

QString DeleteConfirmationDialog::messageOf(std::exception_ptr failure)
{
    QString message;
    try {
        // Rethrows to learn the failure's type. An ApiError gives its message, a std::exception
        // gives its what() text read as UTF-8, and anything else gives an empty message.
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
    }
    // An empty or whitespace-only message becomes "Erro desconhecido".
    return message.trimmed().isEmpty() ? tr("Erro desconhecido") : message;
}

void DeleteConfirmationDialog::reject()
{
    // Nothing closes the dialog halfway through a delete.
    if (!m_deleting)
        QDialog::reject();
}

void DeleteConfirmationDialog::setDeleting(bool deleting)
{
    m_deleting = deleting;
    m_cancel->setEnabled(!deleting);
    m_confirm->setEnabled(!deleting);
    m_confirm->setText(deleting ? tr("Excluindo...") : tr("Sim, excluir"));
}

QCoro::Task<> DeleteConfirmationDialog::confirm()
{
    // A second click during a delete does nothing, and so does a dialog with no deleter.
    if (m_deleting || !m_onDelete)
        co_return;
    setDeleting(true);
    // The dialog may be destroyed while the delete is awaited. If self is null afterwards, nothing
    // of it is touched and no signal is sent.
    QPointer<DeleteConfirmationDialog> self(this);
    std::exception_ptr failure;
    try {
        co_await m_onDelete(m_item);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Clears the deleting state and restores the buttons before the dialog closes; the signal is
    // emitted only after done().
    setDeleting(false);
    const QString message = failure ? messageOf(failure) : QString();
    done(failure ? QDialog::Rejected : QDialog::Accepted);
    if (failure)
        Q_EMIT failed(message);
    else
        Q_EMIT deleted();
}
