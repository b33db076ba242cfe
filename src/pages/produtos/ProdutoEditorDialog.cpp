/*
 * Lays out the product editor on top of EditorFrame and keeps it a view of a ProdutoForm. Each
 * edit goes to a form setter, the form emits changed, and refresh redraws the errors, the picture
 * area and the status text from the form. Saving and the unsaved-changes check are handed to the
 * form through EditorFrame callbacks. The picture field is a two-page stack: a preview with a
 * hover remove button when the product has a picture, and otherwise a button that opens the file
 * chooser.
 */
#include "pages/produtos/ProdutoEditorDialog.h"

#include "pages/produtos/RemotePicture.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

EditorFrame::Texts ProdutoEditorDialog::textsFor(bool edit)
{
    // The same dialog serves both create and edit. Only these texts differ, chosen by whether a
    // product was passed in.
    return {.title = edit ? tr("Editar Produto") : tr("Novo Produto"),
            .subtitle = edit ? tr("Atualize as informações do produto") : tr("Adicione um novo produto ao sistema"),
            .save = edit ? tr("Atualizar Produto") : tr("Criar Produto")};
}

ProdutoEditorDialog::ProdutoEditorDialog(ProdutoService &produtos, StorageService &storage,
                                         PictureService &pictures, std::optional<Produto> editing,
                                         FileChooser chooser, Toaster &toaster, QWidget *parent)
    : EditorFrame(toaster, textsFor(editing.has_value()), parent)
    , m_form(new ProdutoForm(produtos, storage, std::move(editing), this))
    , m_pictures(pictures)
    , m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("produtoEditor"));
    resize(520, 600);
    QVBoxLayout *layout = body();
    layout->addWidget(new QLabel(tr("Descrição do Produto *"), this));
    m_descricao = new QLineEdit(m_form->produto().desProduto, this);
    m_descricao->setObjectName(QStringLiteral("desProduto"));
    m_descricao->setPlaceholderText(tr("Ex: Camiseta Premium"));
    // textEdited fires only for user edits, so text set from code is never pushed back into the
    // form.
    connect(m_descricao, &QLineEdit::textEdited, m_form, &ProdutoForm::setDescricao);
    layout->addWidget(m_descricao);
    m_descricaoError = errorLabel(QStringLiteral("desProdutoError"), true, this);
    layout->addWidget(m_descricaoError);

    layout->addWidget(new QLabel(tr("Preço Padrão (R$)"), this));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    // The field starts from the form's price text, the same text hasChanges compares against, so
    // an untouched field never counts as a change.
    m_preco = new QLineEdit(m_form->precoText(), this);
    m_preco->setObjectName(QStringLiteral("precoPadrao"));
    m_preco->setPlaceholderText(QStringLiteral("0.00"));
    connect(m_preco, &QLineEdit::textEdited, m_form, &ProdutoForm::setPrecoText);
    priceRow->addWidget(m_preco, 1);
    layout->addLayout(priceRow);
    m_precoError = errorLabel(QStringLiteral("precoPadraoError"), true, this);
    layout->addWidget(m_precoError);

    layout->addWidget(new QLabel(tr("Imagem do Produto"), this));
    layout->addWidget(buildPictureField());
    m_pictureError = errorLabel(QStringLiteral("imagemError"), true, this);
    layout->addWidget(m_pictureError);

    // The status toggle exists only when editing. A new product is made active by the form and
    // offers no toggle.
    if (m_form->isEditing()) {
        layout->addWidget(new QLabel(tr("Status"), this));
        m_active = new QCheckBox(this);
        m_active->setObjectName(QStringLiteral("isActive"));
        m_active->setChecked(m_form->produto().isActive == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &ProdutoForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    cancelButton()->setObjectName(QStringLiteral("cancelarProduto"));
    saveButton()->setObjectName(QStringLiteral("salvarProduto"));
    // The save and the changes check capture only the form pointer. The save's task reaches
    // EditorFrame through outcomeOf.
    setSave([form = m_form] { return outcomeOf(form->save()); });
    setChangesCheck([form = m_form] { return form->hasChanges(); });

    connect(m_form, &ProdutoForm::changed, this, &ProdutoEditorDialog::refresh);
    // changed has not fired yet, so this first refresh fills the errors, the picture page and the
    // status text from the form's starting state.
    refresh();
    m_descricao->setFocus();
}

QWidget *ProdutoEditorDialog::buildPictureField()
{
    m_picture = new QStackedWidget(this);
    // Both pages of the stack share this fixed 180-pixel height.
    m_picture->setFixedHeight(180);

    auto *previewBox = new QWidget(m_picture);
    previewBox->setObjectName(QStringLiteral("imagemPreview"));
    auto *grid = new QGridLayout(previewBox);
    grid->setContentsMargins(0, 0, 0, 0);
    m_preview = new RemotePicture(m_pictures, tr("Erro ao carregar imagem"), previewBox);
    // The preview and the remove button share grid cell 0,0. The button is aligned top-right, so
    // it overlays the picture's corner.
    grid->addWidget(m_preview, 0, 0);
    m_removePicture = new QPushButton(QStringLiteral("✕"), previewBox);
    m_removePicture->setObjectName(QStringLiteral("removerImagem"));
    m_removePicture->setToolTip(tr("Remover imagem"));
    m_removePicture->setFixedSize(28, 28);
    m_removePicture->setStyleSheet(QStringLiteral("border-radius: 14px; background: #dc2626; color: white;"));
    // With autoDefault off, the button never becomes the dialog's default for Enter.
    m_removePicture->setAutoDefault(false);
    m_removePicture->hide();
    connect(m_removePicture, &QPushButton::clicked, m_form, &ProdutoForm::removePicture);
    grid->addWidget(m_removePicture, 0, 0, Qt::AlignTop | Qt::AlignRight);
    // The dialog watches the preview box's Enter and Leave events to show the remove button only
    // while the pointer is over the picture.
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
    // widget(0) is the preview box, the first page added in buildPictureField.
    if (watched == m_picture->widget(0)) {
        if (event->type() == QEvent::Enter)
            m_removePicture->show();
        else if (event->type() == QEvent::Leave)
            m_removePicture->hide();
    }
    // The hover events are only observed. Every event still goes on to EditorFrame.
    return EditorFrame::eventFilter(watched, event);
}

void ProdutoEditorDialog::refresh()
{
    const Produto &produto = m_form->produto();
    showError(m_descricaoError, m_form->descricaoError());
    showError(m_precoError, m_form->precoError());
    showError(m_pictureError, m_form->pictureError());
    const bool hasPicture = !produto.urlImagem.isEmpty();
    m_preview->setUrl(produto.urlImagem);
    // Page 0 is the preview and page 1 the pick button. For example, after removePicture the
    // address is empty and the pick button comes back.
    m_picture->setCurrentIndex(hasPicture ? 0 : 1);
    const bool uploading = m_form->isUploading();
    m_pickPicture->setText(uploading ? tr("Enviando...")
                                     : tr("Clique para selecionar uma imagem") + u'\n' + tr("JPG, PNG ou WEBP até 5MB"));
    // The dashed border turns red while the form holds a picture error, for example after a file
    // over 5 MB.
    m_pickPicture->setStyleSheet(
        QStringLiteral("border: 2px dashed %1; border-radius: 8px;")
            .arg(m_form->pictureError().isEmpty() ? QStringLiteral("#94a3b8") : QStringLiteral("#dc2626")));
    if (m_active)
        m_active->setText(produto.isActive == u"Y" ? tr("Ativo") : tr("Inativo"));
}

void ProdutoEditorDialog::choosePicture()
{
    // A click during an upload does nothing. The form also ignores a second choice while
    // uploading.
    if (m_form->isUploading())
        return;
    // Without a chooser nothing is asked. An empty path, such as a cancelled file dialog, leaves
    // the form untouched.
    const QString path = m_chooser ? m_chooser(this) : QString();
    if (!path.isEmpty())
        m_form->choosePicture(path);
}
