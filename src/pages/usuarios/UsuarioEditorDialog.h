#pragma once

#include "pages/usuarios/UsuarioForm.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Novo Usuário" / "Editar Usuário": binds the widgets to a UsuarioForm.
class UsuarioEditorDialog final : public QDialog
{
    Q_OBJECT

public:
    UsuarioEditorDialog(UsuarioService &usuarios, std::optional<Usuario> editing, QWidget *parent = nullptr);

    UsuarioForm &form() { return *m_form; }

Q_SIGNALS:
    void succeeded(const QString &message, const std::optional<Usuario> &created);
    void failed(const QString &message);

private:
    void refresh();
    QCoro::Task<> save();

    UsuarioForm *m_form;
    QLabel *m_error;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save;
};
