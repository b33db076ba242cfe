/*
 * Holds the product being edited, its price as typed text and one error text per field. Every
 * setter clears its own field's error and emits changed, the form's single notification. The
 * constructor snapshots the starting product and price text, so hasChanges and validate can
 * compare against them. choosePicture checks the file locally and then uploads it. save validates,
 * marks the form as saving and hands the create or update to FormSave::settle.
 */
#include "pages/produtos/ProdutoForm.h"

#include "api/ApiError.h"
#include "components/FormSave.h"
#include "api/StorageService.h"
#include "services/ProdutoService.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

ProdutoForm::ProdutoForm(ProdutoService &produtos, StorageService &storage, std::optional<Produto> editing,
                         QObject *parent)
    : QObject(parent)
    , m_produtos(produtos)
    , m_storage(storage)
    , m_editing(editing.has_value())
    , m_produto(editing.value_or(Produto()))
{
    // A price of 0 is a price: it shows as 0,00 and is sent back as 0.
    if (m_produto.precoPadrao)
        m_precoText = m_produto.precoPadrao->toInputText();
    // A new product starts active. This is set before the snapshot, so it never counts as a
    // change.
    if (!m_editing)
        m_produto.isActive = QStringLiteral("Y");
    m_initial = m_produto;
    m_initialPrecoText = m_precoText;
}

bool ProdutoForm::hasChanges() const
{
    // Only these four fields count. The price is compared as typed text, so retyping the same
    // amount in another form counts as a change.
    return m_produto.desProduto != m_initial.desProduto || m_precoText != m_initialPrecoText
        || m_produto.urlImagem != m_initial.urlImagem || m_produto.isActive != m_initial.isActive;
}

void ProdutoForm::setDescricao(const QString &text)
{
    m_produto.desProduto = text;
    m_descricaoError.clear();
    Q_EMIT changed();
}

void ProdutoForm::setPrecoText(const QString &text)
{
    m_precoText = text;
    m_precoError.clear();
    Q_EMIT changed();
}

void ProdutoForm::setActive(bool active)
{
    m_produto.isActive = active ? QStringLiteral("Y") : QStringLiteral("N");
    Q_EMIT changed();
}

void ProdutoForm::removePicture()
{
    m_produto.urlImagem.clear();
    Q_EMIT changed();
}

QCoro::Task<> ProdutoForm::choosePicture(QString path)
{
    // A second choice made while an upload runs is dropped.
    if (m_uploading)
        co_return;
    // The bytes decide what the file is, not its name.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    if (!type.startsWith(QLatin1String("image/"))) {
        m_pictureError = tr("Por favor selecione apenas arquivos de imagem.");
        Q_EMIT changed();
        co_return;
    }
    // The limit is 5 × 1024 × 1024 = 5,242,880 bytes. A file one byte larger is refused before it
    // is read.
    if (QFileInfo(path).size() > maxPictureBytes) {
        m_pictureError = tr("A imagem deve ter no máximo 5MB.");
        Q_EMIT changed();
        co_return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_pictureError = tr("Falha ao enviar imagem");
        Q_EMIT changed();
        co_return;
    }
    // The read is capped at the limit plus one byte.
    UploadFile upload{file.read(maxPictureBytes + 1), QFileInfo(path).fileName(), type};
    file.close();
    m_pictureError.clear();
    m_uploading = true;
    Q_EMIT changed();
    // The form may be destroyed during the upload. The QPointer lets the resumed coroutine notice
    // this and stop before touching any member.
    QPointer<ProdutoForm> self(this);
    QString url;
    QString error;
    try {
        url = co_await m_storage.uploadImage(std::move(upload));
    } catch (const ApiError &failure) {
        // An ApiError with an empty message falls back to the generic upload failure text. Other
        // exceptions are not caught here.
        error = failure.message().isEmpty() ? tr("Falha ao enviar imagem") : failure.message();
    }
    if (!self)
        co_return;
    m_uploading = false;
    // On failure the previous picture address is kept and only the error is shown.
    if (error.isEmpty())
        m_produto.urlImagem = url;
    m_pictureError = error;
    Q_EMIT changed();
}

bool ProdutoForm::validate()
{
    m_descricaoError = m_produto.desProduto.trimmed().isEmpty() ? tr("Descrição é obrigatória") : QString();
    m_precoError.clear();
    // A price left as it was shown goes back as it was read, third decimal and all.
    m_produto.precoPadrao = m_initial.precoPadrao;
    m_produto.precoPadraoLido = m_initial.precoPadraoLido;
    const QString price = m_precoText.trimmed();
    // Any edit to the price text drops both the parsed amount and the raw value read. A field
    // emptied by the user therefore saves with no price.
    if (m_precoText != m_initialPrecoText) {
        m_produto.precoPadrao.reset();
        m_produto.precoPadraoLido = QJsonValue();
    }
    if (m_precoText != m_initialPrecoText && !price.isEmpty()) {
        // Text that Money::parse rejects, such as "abc", sets the error and leaves the product
        // without a price.
        const std::optional<Money> amount = Money::parse(price);
        if (amount)
            m_produto.precoPadrao = *amount;
        else
            m_precoError = tr("Preço deve ser maior ou igual a zero");
    }
    Q_EMIT changed();
    return m_descricaoError.isEmpty() && m_precoError.isEmpty();
}

QCoro::Task<std::optional<QString>> ProdutoForm::save()
{
    // Nothing is sent while a save or an upload is running, or while a field fails validation; in
    // those cases the task yields nullopt.
    if (m_saving || m_uploading || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    // Made whole before the wait, so that nothing temporary spans it.
    QCoro::Task<QString> saving = FormSave::settle(
        this,
        [this] {
            m_saving = false;
            Q_EMIT changed();
        },
        write(m_produtos, m_produto, m_editing), tr("Erro ao salvar produto"));
    co_return co_await std::move(saving);
}

// The product is taken by value, so the request is built from the product as it stood when save
// was called.
QCoro::Task<QString> ProdutoForm::write(ProdutoService &produtos, Produto produto, bool editing)
{
    if (editing) {
        co_await produtos.updateProduto(produto.codProduto, produto);
        co_return tr("Produto atualizado com sucesso");
    }
    co_await produtos.createProduto(produto);
    co_return tr("Produto criado com sucesso");
}
