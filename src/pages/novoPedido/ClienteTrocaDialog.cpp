/*
 * Modal confirmation shown before a customer change or removal clears the cart: kind picks the
 * title and the confirm button's wording, and lineCount fills the warning. Confirm accepts and
 * Cancel rejects, so the caller decides from the result.
 */
#include "pages/novoPedido/ClienteTrocaDialog.h"

#include "ui/SvgIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ClienteTrocaDialog::ClienteTrocaDialog(Kind kind, int lineCount, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("clienteTrocaDialog"));
    setModal(true);
    const bool removal = kind == Kind::Removal;
    setWindowTitle(removal ? tr("Remover cliente selecionado?") : tr("Trocar de cliente?"));
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    // No top or side margin, so the header band fills the dialog's full width.
    layout->setContentsMargins(0, 0, 0, 16);
    auto *header = new QFrame(this);
    header->setStyleSheet(QStringLiteral("background: #f59e0b; color: white;"));
    auto *head = new QHBoxLayout(header);
    head->setContentsMargins(20, 14, 20, 14);
    auto *icon = new QLabel(header);
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("shopping-cart"), Qt::white, 28));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    // Reuses the window title, which must already be set above.
    auto *title = new QLabel(windowTitle(), header);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: white;"));
    auto *subtitle = new QLabel(tr("Esta ação afetará os itens do pedido"), header);
    subtitle->setStyleSheet(QStringLiteral("color: white;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    layout->addWidget(header);

    auto *alert = new QFrame(this);
    alert->setObjectName(QStringLiteral("deleteAlert"));
    auto *box = new QVBoxLayout(alert);
    auto *strong = new QLabel(tr("O carrinho será limpo"), alert);
    strong->setStyleSheet(QStringLiteral("font-weight: 700;"));
    // Count and noun follow each other, e.g. 1 gives "1 item" and 3 gives "3 itens"; 0 also takes
    // the plural.
    auto *text = new QLabel(tr("Você possui %1 %2 no carrinho. Como os preços dependem da tabela de preços do "
                               "cliente, ao trocar ou remover o cliente, os produtos precisam ser adicionados "
                               "novamente com os preços corretos.")
                                .arg(lineCount)
                                .arg(lineCount == 1 ? tr("item") : tr("itens")),
                            alert);
    text->setWordWrap(true);
    box->addWidget(strong);
    box->addWidget(text);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(20, 8, 20, 8);
    middle->addWidget(alert);
    layout->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancelar"), this);
    auto *confirm = new QPushButton(removal ? tr("Sim, remover cliente e limpar carrinho")
                                            : tr("Sim, trocar e limpar carrinho"),
                                    this);
    confirm->setProperty("variant", QStringLiteral("destructive"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}
