#pragma once

#include <QDialog>

class PictureService;
class RemotePicture;

// The picture of one product, scaled to fit.
class ProdutoFotoDialog final : public QDialog
{
    Q_OBJECT

public:
    ProdutoFotoDialog(PictureService &pictures, const QString &descricao, const QString &url,
                      QWidget *parent = nullptr);

    RemotePicture *picture() const { return m_picture; }

private:
    RemotePicture *m_picture;
};
