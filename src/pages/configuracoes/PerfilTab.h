/*
 * Declares the profile tab widget. It reaches its PerfilForm through form() and holds references
 * to the toaster and the theme. It also keeps pointers to its error label, its five line edits and
 * its reveal and save buttons. Saving runs as a coroutine.
 */
#pragma once

#include "pages/configuracoes/PerfilForm.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class Theme;
class Toaster;

// The "Meu Perfil" tab: the signed-in user's name, e-mail and password.
class PerfilTab final : public QWidget
{
    Q_OBJECT

public:
    PerfilTab(UsuarioService &usuarios, AuthStore &auth, Toaster &toaster, Theme &theme, QWidget *parent = nullptr);

    PerfilForm &form() { return *m_form; }

private:
    void refresh();
    void refreshReveal();
    QCoro::Task<> save();

    PerfilForm *m_form;
    Toaster &m_toaster;
    Theme &m_theme;
    QLabel *m_error;
    QLineEdit *m_nome;
    QLineEdit *m_email;
    QLineEdit *m_username;
    QLineEdit *m_novaSenha;
    QLineEdit *m_confirmarSenha;
    QPushButton *m_reveal;
    QPushButton *m_save;
};
