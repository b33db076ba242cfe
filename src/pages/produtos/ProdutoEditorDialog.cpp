#include "pages/produtos/ProdutoEditorDialog.h"

#include "api/ApiError.h"
#include "pages/produtos/RemotePicture.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #dc2626; font-size: 12px;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showError(QLabel *label, const QString &error)
{
    label->setText(error.isEmpty() ? QString() : QStringLiteral("⚠ ") + error);
    label->setVisible(!error.isEmpty());
}
} // namespace

ProdutoEditorDialog::ProdutoEditorDialog(ProdutoService &produtos, StorageService &storage,
                                         PictureService &pictures, std::optional<Produto> editing,
                                         FileChooser chooser, QWidget *parent)
    : QDialog(parent)
    , m_form(new ProdutoForm(produtos, storage, std::move(editing), this))
    , m_pictures(pictures)
    , m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("produtoEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(520, 600);
    const bool edit = m_form->isEditing();
    setWindowTitle(edit ? tr("Editar Produto") : tr("Novo Produto"));
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(edit ? tr("Editar Produto") : tr("Novo Produto"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(edit ? tr("Atualize as informações do produto") : tr("Adicione um novo produto ao sistema"),
                           this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    layout->addWidget(new QLabel(tr("Descrição do Produto *"), this));
    m_descricao = new QLineEdit(m_form->produto().desProduto, this);
    m_descricao->setObjectName(QStringLiteral("desProduto"));
    m_descricao->setPlaceholderText(tr("Ex: Camiseta Premium"));
    connect(m_descricao, &QLineEdit::textEdited, m_form, &ProdutoForm::setDescricao);
    layout->addWidget(m_descricao);
    m_descricaoError = errorLabel(QStringLiteral("desProdutoError"), this);
    layout->addWidget(m_descricaoError);

    layout->addWidget(new QLabel(tr("Preço Padrão (R$)"), this));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    m_preco = new QLineEdit(m_form->precoText(), this);
    m_preco->setObjectName(QStringLiteral("precoPadrao"));
    m_preco->setPlaceholderText(QStringLiteral("0.00"));
    connect(m_preco, &QLineEdit::textEdited, m_form, &ProdutoForm::setPrecoText);
    priceRow->addWidget(m_preco, 1);
    layout->addLayout(priceRow);
    m_precoError = errorLabel(QStringLiteral("precoPadraoError"), this);
    layout->addWidget(m_precoError);

    layout->addWidget(new QLabel(tr("Imagem do Produto"), this));
    layout->addWidget(buildPictureField());
    m_pictureError = errorLabel(QStringLiteral("imagemError"), this);
    layout->addWidget(m_pictureError);

    if (edit) {
        layout->addWidget(new QLabel(tr("Status"), this));
        m_active = new QCheckBox(this);
        m_active->setObjectName(QStringLiteral("isActive"));
        m_active->setChecked(m_form->produto().isActive == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &ProdutoForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_cancel = new QPushButton(tr("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelarProduto"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("salvarProduto"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ProdutoEditorDialog::save);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(m_form, &ProdutoForm::changed, this, &ProdutoEditorDialog::refresh);
    refresh();
    m_descricao->setFocus();
}

QWidget *ProdutoEditorDialog::buildPictureField()
{
    m_picture = new QStackedWidget(this);
    m_picture->setFixedHeight(180);

    auto *previewBox = new QWidget(m_picture);
    previewBox->setObjectName(QStringLiteral("imagemPreview"));
    auto *grid = new QGridLayout(previewBox);
    grid->setContentsMargins(0, 0, 0, 0);
    m_preview = new RemotePicture(m_pictures, tr("Erro ao carregar imagem"), previewBox);
    grid->addWidget(m_preview, 0, 0);
    m_removePicture = new QPushButton(QStringLiteral("✕"), previewBox);
    m_removePicture->setObjectName(QStringLiteral("removerImagem"));
    m_removePicture->setToolTip(tr("Remover imagem"));
    m_removePicture->setFixedSize(28, 28);
    m_removePicture->setStyleSheet(QStringLiteral("border-radius: 14px; background: #dc2626; color: white;"));
    m_removePicture->setAutoDefault(false);
    m_removePicture->hide();
    connect(m_removePicture, &QPushButton::clicked, m_form, &ProdutoForm::removePicture);
    grid->addWidget(m_removePicture, 0, 0, Qt::AlignTop | Qt::AlignRight);
    previewBox->installEventFilter(this);
    m_picture->addWidget(previewBox);

    m_pickPicture = new QPushButton(m_picture);
    m_pickPicture->setObjectName(QStringLiteral("escolherImagem"));
    m_pickPicture->setAutoDefault(false);
    connect(m_pickPicture, &QPushButton::clicked, this, &ProdutoEditorDialog::choosePicture);
    m_picture->addWidget(m_pickPicture);
    return m_picture;
}

bool ProdutoEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture->widget(0)) {
        if (event->type() == QEvent::Enter)
            m_removePicture->show();
        else if (event->type() == QEvent::Leave)
            m_removePicture->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void ProdutoEditorDialog::refresh()
{
    const Produto &produto = m_form->produto();
    showError(m_descricaoError, m_form->descricaoError());
    showError(m_precoError, m_form->precoError());
    showError(m_pictureError, m_form->pictureError());
    const bool hasPicture = !produto.urlImagem.isEmpty();
    m_preview->setUrl(produto.urlImagem);
    m_picture->setCurrentIndex(hasPicture ? 0 : 1);
    const bool uploading = m_form->isUploading();
    m_pickPicture->setText(uploading ? tr("Enviando...")
                                     : tr("Clique para selecionar uma imagem") + u'\n' + tr("JPG, PNG ou WEBP até 5MB"));
    m_pickPicture->setStyleSheet(
        QStringLiteral("border: 2px dashed %1; border-radius: 8px;")
            .arg(m_form->pictureError().isEmpty() ? QStringLiteral("#94a3b8") : QStringLiteral("#dc2626")));
    if (m_active)
        m_active->setText(produto.isActive == u"Y" ? tr("Ativo") : tr("Inativo"));
    const bool saving = m_form->isSaving();
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? tr("Salvando...") : m_form->isEditing() ? tr("Atualizar Produto") : tr("Criar Produto"));
}

void ProdutoEditorDialog::choosePicture()
{
    if (m_form->isUploading())
        return;
    const QString path = m_chooser ? m_chooser(this) : QString();
    if (!path.isEmpty())
        m_form->choosePicture(path);
}

QCoro::Task<> ProdutoEditorDialog::save()
{
    QPointer<ProdutoEditorDialog> self(this);
    try {
        const std::optional<QString> message = co_await m_form->save();
        if (!self || !message)
            co_return;
        Q_EMIT succeeded(*message);
        accept();
    } catch (const ApiError &error) {
        if (self)
            Q_EMIT failed(error.message());
    }
}
