#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"

#include "api/ApiError.h"
#include "components/CustomSelect.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #dc2626; font-size: 12px;"));
    label->hide();
    return label;
}

void showError(QLabel *label, const QString &error)
{
    label->setText(error.isEmpty() ? QString() : QStringLiteral("⚠ ") + error);
    label->setVisible(!error.isEmpty());
}
} // namespace

TabelaPrecoEditorDialog::TabelaPrecoEditorDialog(TabelaPrecoService &tabelas, Theme &theme,
                                                 std::optional<Tabelacao> editing, QWidget *parent)
    : QDialog(parent)
    , m_form(new TabelaPrecoForm(tabelas, std::move(editing), this))
{
    setObjectName(QStringLiteral("tabelaPrecoEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(520, 560);
    const bool edit = m_form->isEditing();
    setWindowTitle(edit ? tr("Editar Tabela de Preço") : tr("Nova Tabela de Preço"));
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(edit ? tr("Editar Tabela de Preço") : tr("Nova Tabela de Preço"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(edit ? tr("Atualize os dados da tabela de preço") : tr("Crie uma nova tabela de preço"),
                           this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    const Tabelacao &tabela = m_form->tabela();
    layout->addWidget(new QLabel(tr("Descrição *"), this));
    m_descricao = new QLineEdit(tabela.desTabelacao, this);
    m_descricao->setObjectName(QStringLiteral("desTabelacao"));
    m_descricao->setPlaceholderText(tr("Ex: Tabela Premium"));
    connect(m_descricao, &QLineEdit::textEdited, m_form, &TabelaPrecoForm::setDescricao);
    layout->addWidget(m_descricao);
    m_descricaoError = errorLabel(QStringLiteral("desTabelacaoError"), this);
    layout->addWidget(m_descricaoError);

    layout->addWidget(new QLabel(tr("Tipo *"), this));
    m_tipo = new CustomSelect(theme, this);
    m_tipo->setObjectName(QStringLiteral("flgTipo"));
    m_tipo->setOptions({{QStringLiteral("A"), tr("Avulso")}, {QStringLiteral("C"), tr("Crédito")}});
    m_tipo->setPlaceholder(tr("Selecione o tipo"));
    m_tipo->setValue(tabela.flgTipo);
    connect(m_tipo, &CustomSelect::valueChosen, m_form, &TabelaPrecoForm::setTipo);
    layout->addWidget(m_tipo);
    m_tipoError = errorLabel(QStringLiteral("flgTipoError"), this);
    layout->addWidget(m_tipoError);

    layout->addWidget(new QLabel(tr("Preço Total por Kg"), this));
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(QStringLiteral("R$"), this));
    m_precoKg = new QLineEdit(m_form->precoKgText(), this);
    m_precoKg->setObjectName(QStringLiteral("precoTotalKg"));
    m_precoKg->setPlaceholderText(QStringLiteral("0,00"));
    connect(m_precoKg, &QLineEdit::textEdited, m_form, &TabelaPrecoForm::setPrecoKgText);
    priceRow->addWidget(m_precoKg, 1);
    layout->addLayout(priceRow);
    m_precoKgError = errorLabel(QStringLiteral("precoTotalKgError"), this);
    layout->addWidget(m_precoKgError);

    layout->addWidget(new QLabel(tr("Observação"), this));
    m_observacao = new QPlainTextEdit(tabela.observacao, this);
    m_observacao->setObjectName(QStringLiteral("observacao"));
    m_observacao->setPlaceholderText(tr("Adicione observações adicionais..."));
    m_observacao->setFixedHeight(m_observacao->fontMetrics().lineSpacing() * 3 + 16);
    connect(m_observacao, &QPlainTextEdit::textChanged, this,
            [this] { m_form->setObservacao(m_observacao->toPlainText()); });
    layout->addWidget(m_observacao);

    if (edit) {
        layout->addWidget(new QLabel(tr("Status"), this));
        m_active = new QCheckBox(this);
        m_active->setObjectName(QStringLiteral("isActive"));
        m_active->setChecked(tabela.isActive == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &TabelaPrecoForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_cancel = new QPushButton(tr("Cancelar"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("salvarTabela"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &TabelaPrecoEditorDialog::save);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(m_form, &TabelaPrecoForm::changed, this, &TabelaPrecoEditorDialog::refresh);
    refresh();
    m_descricao->setFocus();
}

void TabelaPrecoEditorDialog::refresh()
{
    showError(m_descricaoError, m_form->descricaoError());
    showError(m_tipoError, m_form->tipoError());
    showError(m_precoKgError, m_form->precoKgError());
    if (m_active)
        m_active->setText(m_form->tabela().isActive == u"Y" ? tr("Ativo") : tr("Inativo"));
    const bool saving = m_form->isSaving();
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? tr("Salvando...") : m_form->isEditing() ? tr("Atualizar") : tr("Criar Tabela de Preço"));
}

QCoro::Task<> TabelaPrecoEditorDialog::save()
{
    QPointer<TabelaPrecoEditorDialog> self(this);
    try {
        const std::optional<QString> message = co_await m_form->save();
        if (!self || !message)
            co_return;
        Q_EMIT succeeded(*message);
        accept();
    } catch (const ApiError &error) {
        if (self)
            Q_EMIT failed(error.message());
    }
}
