/*
 * Declares the price-table editor, built on EditorFrame. It owns its TabelaPrecoForm as a Qt child
 * and exposes it through form(). The constructor fills every widget pointer, and m_active stays
 * null unless an existing table is being edited.
 */
#pragma once

#include "components/EditorFrame.h"
#include "pages/tabelasPreco/TabelaPrecoForm.h"

class CustomSelect;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class Theme;

// "Nova Tabela de Preço" / "Editar Tabela de Preço": binds the widgets to a
// TabelaPrecoForm.
class TabelaPrecoEditorDialog final : public EditorFrame
{
    Q_OBJECT

public:
    TabelaPrecoEditorDialog(TabelaPrecoService &tabelas, Theme &theme, std::optional<Tabelacao> editing,
                            Toaster &toaster, QWidget *parent = nullptr);

    TabelaPrecoForm &form() { return *m_form; }

private:
    static Texts textsFor(bool edit);
    void refresh();

    TabelaPrecoForm *m_form;
    QLineEdit *m_descricao;
    QLabel *m_descricaoError;
    CustomSelect *m_tipo;
    QLabel *m_tipoError;
    QLineEdit *m_precoKg;
    QLabel *m_precoKgError;
    QPlainTextEdit *m_observacao;
    QCheckBox *m_active = nullptr;
};
