#pragma once

#include "components/EditorFrame.h"
#include "pages/usuarios/UsuarioForm.h"

#include <functional>

class QCheckBox;
class QLabel;

// "Novo Usuário" / "Editar Usuário": binds the widgets to a UsuarioForm.
class UsuarioEditorDialog final : public EditorFrame
{
    Q_OBJECT

public:
    // What the screen does with an account just created, once the editor has
    // reported it (open or not by then).
    using OnCreated = std::function<void(const Usuario &created)>;

    UsuarioEditorDialog(UsuarioService &usuarios, std::optional<Usuario> editing, Toaster &toaster,
                        OnCreated onCreated, QWidget *parent = nullptr);

    UsuarioForm &form() { return *m_form; }

private:
    static QCoro::Task<std::optional<Outcome>> savedOutcome(QCoro::Task<std::optional<UsuarioForm::Saved>> saving,
                                                         OnCreated onCreated);
    void refresh();

    UsuarioForm *m_form;
    QLabel *m_error;
    QCheckBox *m_active = nullptr;
};
