#pragma once

#include "services/Produto.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class ProdutoService;
class StorageService;

// The product editor without its widgets: the fields and their errors, the
// picture chosen from a file and uploaded at once, and the save.
class ProdutoForm final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxPictureBytes = 5 * 1024 * 1024;

    ProdutoForm(ProdutoService &produtos, StorageService &storage, std::optional<Produto> editing,
                QObject *parent = nullptr);

    bool isEditing() const { return m_editing; }
    const Produto &produto() const { return m_produto; }
    // Empty for no price.
    const QString &precoText() const { return m_precoText; }
    // Whether a field differs from what the editor opened with.
    bool hasChanges() const;

    void setDescricao(const QString &text);
    void setPrecoText(const QString &text);
    void setActive(bool active);
    void removePicture();

    const QString &descricaoError() const { return m_descricaoError; }
    const QString &precoError() const { return m_precoError; }
    const QString &pictureError() const { return m_pictureError; }
    bool isUploading() const { return m_uploading; }
    bool isSaving() const { return m_saving; }

    // Checks the file and, when it is a picture of at most 5 MB, uploads it;
    // its address becomes the product's picture once the upload succeeds.
    QCoro::Task<> choosePicture(QString path);
    // Checks every field; true when the form may be sent.
    bool validate();
    // Sends the create or update; yields the success message, or fails with
    // the message for the user. Nothing is sent when a check fails.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<QString> write(ProdutoService &produtos, Produto produto, bool editing);
    ProdutoService &m_produtos;
    StorageService &m_storage;
    bool m_editing;
    Produto m_produto;
    Produto m_initial;
    QString m_precoText;
    QString m_initialPrecoText;
    QString m_descricaoError;
    QString m_precoError;
    QString m_pictureError;
    bool m_uploading = false;
    bool m_saving = false;
};
