/*
 * Builds the modal details dialog for one transaction. A header holds the title and a close
 * button, and the rows from TransacaoDetalhes::rows are laid out two per grid line. For an order
 * payment, a button closes the dialog and then calls the given openOrder with the order's rol. The
 * dialog deletes itself once closed.
 */
#include "pages/pagamentos/TransacaoDetalhesDialog.h"

#include "pages/pagamentos/TransacaoDetalhes.h"
#include "ui/DialogBackdrop.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TransacaoDetalhesDialog::TransacaoDetalhesDialog(const TransacaoPagamento &transacao, Theme &theme,
                                                 std::function<void(int rol)> openOrder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transacaoDetalhes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(tr("Detalhes da Transação"));
    setFixedWidth(580);
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(tr("Detalhes da Transação"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    header->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("fecharDetalhes"));
    close->setAccessibleName(tr("Fechar detalhes"));
    close->setToolTip(tr("Fechar detalhes"));
    close->setIcon(SvgIcons::icon(QStringLiteral("x"), theme.color(QStringLiteral("foreground"))));
    // The close button rejects the dialog, so it closes without counting as an accept.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    const QList<TransacaoDetalhes::Row> rows = TransacaoDetalhes::rows(transacao);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *cell = new QVBoxLayout;
        auto *caption = new QLabel(rows.at(i).caption.toUpper(), this);
        caption->setObjectName(QStringLiteral("filterLabel"));
        cell->addWidget(caption);
        auto *value = new QLabel(rows.at(i).value, this);
        // Each value label is named after its row index ("detalhe0", "detalhe1", ...), so a row
        // can be found by its position.
        value->setObjectName(QStringLiteral("detalhe%1").arg(i));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        // Index 0 is the transaction ID, because TransacaoDetalhes::rows puts it first.
        if (i == 0) {
            // The identifier is shown whole, broken anywhere to fit.
            value->setStyleSheet(QStringLiteral("font-family: monospace;"));
            // setText replaces the text set above; putting a zero-width space after each '-' gives
            // word wrap a place to break at every hyphen.
            value->setText(QString(rows.at(i).value).replace(QLatin1Char('-'), QStringLiteral("-\u200b")));
        }
        cell->addWidget(value);
        grid->addLayout(cell, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addLayout(grid);
    if (!transacao.isTopUp()) {
        auto *open = new QPushButton(tr("Abrir pedido relacionado") + QStringLiteral("  →"), this);
        open->setObjectName(QStringLiteral("abrirPedido"));
        open->setAutoDefault(false);
        // Without an openOrder callback the button is still shown, but disabled.
        open->setEnabled(bool(openOrder));
        const int rol = *transacao.rol;
        connect(open, &QPushButton::clicked, this, [this, openOrder, rol] {
            // openOrder and rol are captured by value, so the call after accept reads nothing from
            // the closing dialog.
            accept();
            openOrder(rol);
        });
        layout->addWidget(open, 0, Qt::AlignRight);
    }
}
