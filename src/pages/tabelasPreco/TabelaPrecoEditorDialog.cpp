/*
 * Builds the body of an EditorFrame for creating or editing a price table. Each widget is wired to
 * a TabelaPrecoForm, which holds the data, the validation and the saving. Widgets push user edits
 * into the form, and the form's changed signal drives refresh(), which shows the field errors and
 * the status text. Saving and the unsaved-changes check are handed to the frame as closures over
 * the form. The status checkbox exists only when editing.
 */
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"

#include "components/CustomSelect.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// textsFor is static because the base-class initialiser needs these texts before the object
// exists.
EditorFrame::Texts TabelaPrecoEditorDialog::textsFor(bool edit)
{
    return {.title = edit ? tr("Editar Tabela de Preço") : tr("Nova Tabela de Preço"),
            .subtitle = edit ? tr("Atualize os dados da tabela de preço") : tr("Crie uma nova tabela de preço"),
            .save = edit ? tr("Atualizar") : tr("Criar Tabela de Preço")};
}

TabelaPrecoEditorDialog::TabelaPrecoEditorDialog(TabelaPrecoService &tabelas, Theme &theme,
                                                 std::optional<Tabelacao> editing, Toaster &toaster,
                                                 QWidget *parent)
    : EditorFrame(toaster, textsFor(editing.has_value()), parent)
    , m_form(new TabelaPrecoForm(tabelas, std::move(editing), this))
{
    setObjectName(QStringLiteral("tabelaPrecoEditor"));
    resize(520, 560);
    QVBoxLayout *layout = body();

    // The widgets start from the form's table after the form has normalised it, for example with
    // an empty type for a new table.
    const Tabelacao &tabela = m_form->tabela();
    layout->addWidget(new QLabel(tr("Descrição *"), this));
    m_descricao = new QLineEdit(tabela.desTabelacao, this);
    m_descricao->setObjectName(QStringLiteral("desTabelacao"));
    m_descricao->setPlaceholderText(tr("Ex: Tabela Premium"));
    // textEdited fires only on user edits, so setting the initial text neither reaches the form
    // nor clears an error.
    connect(m_descricao, &QLineEdit::textEdited, m_form, &TabelaPrecoForm::setDescricao);
    layout->addWidget(m_descricao);
    m_descricaoError = errorLabel(QStringLiteral("desTabelacaoError"), false, this);
    layout->addWidget(m_descricaoError);

    layout->addWidget(new QLabel(tr("Tipo *"), this));
    m_tipo = new CustomSelect(theme, this);
    m_tipo->setObjectName(QStringLiteral("flgTipo"));
    m_tipo->setOptions({{QStringLiteral("A"), tr("Avulso")}, {QStringLiteral("C"), tr("Crédito")}});
    m_tipo->setPlaceholder(tr("Selecione o tipo"));
    m_tipo->setValue(tabela.flgTipo);
    // Connecting after setValue keeps the initial value from reaching setTipo.
    connect(m_tipo, &CustomSelect::valueChosen, m_form, &TabelaPrecoForm::setTipo);
    layout->addWidget(m_tipo);
    m_tipoError = errorLabel(QStringLiteral("flgTipoError"), false, this);
    layout->addWidget(m_tipoError);

    layout->addWidget(new QLabel(tr("Preço Total por Kg"), this));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    // The field starts empty when the table had no price or a zero price.
    m_precoKg = new QLineEdit(m_form->precoKgText(), this);
    m_precoKg->setObjectName(QStringLiteral("precoTotalKg"));
    m_precoKg->setPlaceholderText(QStringLiteral("0,00"));
    connect(m_precoKg, &QLineEdit::textEdited, m_form, &TabelaPrecoForm::setPrecoKgText);
    priceRow->addWidget(m_precoKg, 1);
    layout->addLayout(priceRow);
    m_precoKgError = errorLabel(QStringLiteral("precoTotalKgError"), false, this);
    layout->addWidget(m_precoKgError);

    layout->addWidget(new QLabel(tr("Observação"), this));
    m_observacao = new QPlainTextEdit(tabela.observacao, this);
    m_observacao->setObjectName(QStringLiteral("observacao"));
    m_observacao->setPlaceholderText(tr("Adicione observações adicionais..."));
    m_observacao->setFixedHeight(m_observacao->fontMetrics().lineSpacing() * 3 + 16);
    // The initial text was set at construction, before this connection, so only later edits reach
    // the form.
    connect(m_observacao, &QPlainTextEdit::textChanged, this,
            [this] { m_form->setObservacao(m_observacao->toPlainText()); });
    layout->addWidget(m_observacao);

    if (m_form->isEditing()) {
        layout->addWidget(new QLabel(tr("Status"), this));
        m_active = new QCheckBox(this);
        m_active->setObjectName(QStringLiteral("isActive"));
        // "Y" marks an active table, as in the form.
        m_active->setChecked(tabela.isActive == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &TabelaPrecoForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    saveButton()->setObjectName(QStringLiteral("salvarTabela"));
    // Both closures capture the form pointer rather than the dialog. The form lives exactly as
    // long as the dialog.
    setSave([form = m_form] { return outcomeOf(form->save()); });
    setChangesCheck([form = m_form] { return form->hasChanges(); });

    // refresh() touches every error label, so it is connected only after all widgets exist. It
    // then runs once to show the initial state.
    connect(m_form, &TabelaPrecoForm::changed, this, &TabelaPrecoEditorDialog::refresh);
    refresh();
    m_descricao->setFocus();
}

void TabelaPrecoEditorDialog::refresh()
{
    showError(m_descricaoError, m_form->descricaoError());
    showError(m_tipoError, m_form->tipoError());
    showError(m_precoKgError, m_form->precoKgError());
    // m_active is null for a new table.
    if (m_active)
        m_active->setText(m_form->tabela().isActive == u"Y" ? tr("Ativo") : tr("Inativo"));
}
