/*
 * Builds a modal that deletes itself on close and shows one product's picture from its address in
 * a RemotePicture. The heading is the product description, or a generic title when the description
 * is empty. The corner ✕ rejects and the Fechar button accepts; both close the dialog.
 */
#include "pages/produtos/ProdutoFotoDialog.h"

#include "pages/produtos/RemotePicture.h"
#include "ui/DialogBackdrop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProdutoFotoDialog::ProdutoFotoDialog(PictureService &pictures, const QString &descricao, const QString &url,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("produtoFotoDialog"));
    // The dialog is deleted once closed, so callers must not keep the pointer after it is
    // dismissed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    DialogBackdrop::closeOnPress(this);
    resize(560, 520);
    // The title is used both for the window title and for the large heading.
    const QString title = descricao.isEmpty() ? tr("Foto do Produto") : descricao;
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(heading);
    auto *sub = new QLabel(tr("Visualização da imagem"), this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    // autoDefault is off, so Enter does not trigger the corner ✕.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    m_picture = new RemotePicture(pictures, tr("Não foi possível carregar a imagem"), this);
    m_picture->setObjectName(QStringLiteral("fotoProduto"));
    // setUrl starts the fetch at once, while the dialog is still being built.
    m_picture->setUrl(url);
    // Stretch 1 gives the picture all spare height, and RemotePicture rescales whenever it is
    // resized.
    layout->addWidget(m_picture, 1);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    auto *done = new QPushButton(tr("Fechar"), this);
    done->setObjectName(QStringLiteral("fecharFoto"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    layout->addLayout(footer);
}
