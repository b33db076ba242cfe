#pragma once

#include "components/DataGridAction.h"
#include "pages/ScreenContext.h"
#include "pages/produtos/ProdutoEditorDialog.h"

#include <QJsonObject>
#include <QWidget>

class DataGrid;
class PictureService;
class ProdutoService;
class RecordList;
class RequestCache;
class StorageService;
class Toaster;

// The page "Produtos": the catalogue a page at a time with search and a
// status filter, the picture viewer, the editor and deletes.
class ProdutosPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        ProdutoService &produtos;
        StorageService &storage;
        PictureService &pictures;
        RequestCache &cache;
    };

    ProdutosPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~ProdutosPage() override;

    DataGrid *grid() const;
    Toaster &toaster() { return m_context.toaster; }
    // The picture file chooser; tests put their own in its place.
    void setFileChooser(ProdutoEditorDialog::FileChooser chooser) { m_chooser = std::move(chooser); }

    void openFoto(const QJsonObject &produto);

private:
    QList<DataGridAction> pictureAction();
    void checkPictures();

    ScreenContext m_context;
    Services m_services;
    ProdutoEditorDialog::FileChooser m_chooser;
    RecordList *m_list = nullptr;
    bool m_pageHasPicture = false;
};
