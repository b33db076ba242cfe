#pragma once

#include "pages/tabelasPreco/TabelaPrecoForm.h"

#include <QDialog>

class CustomSelect;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Theme;

// "Nova Tabela de Preço" / "Editar Tabela de Preço": binds the widgets to a
// TabelaPrecoForm.
class TabelaPrecoEditorDialog final : public QDialog
{
    Q_OBJECT

public:
    TabelaPrecoEditorDialog(TabelaPrecoService &tabelas, Theme &theme, std::optional<Tabelacao> editing,
                            QWidget *parent = nullptr);

    TabelaPrecoForm &form() { return *m_form; }

Q_SIGNALS:
    void succeeded(const QString &message);
    void failed(const QString &message);

private:
    void refresh();
    QCoro::Task<> save();

    TabelaPrecoForm *m_form;
    QLineEdit *m_descricao;
    QLabel *m_descricaoError;
    CustomSelect *m_tipo;
    QLabel *m_tipoError;
    QLineEdit *m_precoKg;
    QLabel *m_precoKgError;
    QPlainTextEdit *m_observacao;
    QCheckBox *m_active = nullptr;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
