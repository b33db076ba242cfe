/*
 * Declares the product editor. EditorFrame supplies the frame, the buttons and the save and
 * changes callbacks, while an owned ProdutoForm holds all the state that the widget fields mirror.
 */
#pragma once

#include "components/EditorFrame.h"
#include "pages/produtos/ProdutoForm.h"

#include <functional>

class PictureService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RemotePicture;

// "Novo Produto" / "Editar Produto": binds the widgets to a ProdutoForm.
class ProdutoEditorDialog final : public EditorFrame
{
    Q_OBJECT

public:
    // Asks the user for a picture file; empty when none was chosen.
    using FileChooser = std::function<QString(QWidget *parent)>;

    ProdutoEditorDialog(ProdutoService &produtos, StorageService &storage, PictureService &pictures,
                        std::optional<Produto> editing, FileChooser chooser, Toaster &toaster,
                        QWidget *parent = nullptr);

    // Never null: the constructor always creates the form.
    ProdutoForm &form() { return *m_form; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Texts textsFor(bool edit);
    QWidget *buildPictureField();
    void refresh();
    void choosePicture();

    // Created by the constructor with the dialog as parent.
    ProdutoForm *m_form;
    PictureService &m_pictures;
    // Kept by value and called on each pick click.
    FileChooser m_chooser;
    QLineEdit *m_descricao;
    QLabel *m_descricaoError;
    QLineEdit *m_preco;
    QLabel *m_precoError;
    QStackedWidget *m_picture;
    RemotePicture *m_preview;
    QPushButton *m_removePicture;
    QPushButton *m_pickPicture;
    QLabel *m_pictureError;
    // Created only when editing a product, so refresh checks it for null.
    QCheckBox *m_active = nullptr;
};
