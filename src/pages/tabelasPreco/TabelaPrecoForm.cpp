/*
 * Holds a working copy of a price table and tracks edits against a snapshot taken at construction.
 * It validates the required fields and writes the table through TabelaPrecoService. Each setter
 * updates the copy, clears that field's error (where it has one) and emits changed, while
 * validate() recomputes all errors. save() refuses while a save is running or validation fails.
 * Otherwise it hands write() to FormSave::settle with a callback that clears m_saving and emits
 * changed.
 */
#include "pages/tabelasPreco/TabelaPrecoForm.h"

#include "components/FormSave.h"
#include "services/TabelaPrecoService.h"

TabelaPrecoForm::TabelaPrecoForm(TabelaPrecoService &tabelas, std::optional<Tabelacao> editing, QObject *parent)
    : QObject(parent)
    , m_tabelas(tabelas)
    , m_editing(editing.has_value())
{
    if (editing) {
        m_tabela = *editing;
    } else {
        // A new table starts with every text empty, the type included.
        m_tabela.flgTipo.clear();
        m_tabela.isActive = QStringLiteral("Y");
    }
    // The product list is cleared in both modes, so the table written on save never carries
    // products.
    m_tabela.lstProdutos.clear();
    // A zero price is treated like no price: it is reset and the field text stays empty.
    if (m_tabela.precoTotalKg && !m_tabela.precoTotalKg->isZero())
        m_precoKgText = m_tabela.precoTotalKg->toInputText();
    else
        m_tabela.precoTotalKg.reset();
    // The snapshot is taken after normalisation, so those adjustments never count as changes.
    m_initial = m_tabela;
    m_initialPrecoKgText = m_precoKgText;
}

bool TabelaPrecoForm::hasChanges() const
{
    // Price text is compared instead of the parsed amount, so retyping the same amount in another
    // form counts as a change.
    return m_tabela.desTabelacao != m_initial.desTabelacao || m_tabela.flgTipo != m_initial.flgTipo
        || m_precoKgText != m_initialPrecoKgText || m_tabela.observacao != m_initial.observacao
        || m_tabela.isActive != m_initial.isActive;
}

void TabelaPrecoForm::setDescricao(const QString &text)
{
    m_tabela.desTabelacao = text;
    m_descricaoError.clear();
    Q_EMIT changed();
}

void TabelaPrecoForm::setTipo(const QString &code)
{
    m_tabela.flgTipo = code;
    m_tipoError.clear();
    Q_EMIT changed();
}

void TabelaPrecoForm::setPrecoKgText(const QString &text)
{
    m_precoKgText = text;
    m_precoKgError.clear();
    Q_EMIT changed();
}

void TabelaPrecoForm::setObservacao(const QString &text)
{
    m_tabela.observacao = text;
    Q_EMIT changed();
}

void TabelaPrecoForm::setActive(bool active)
{
    m_tabela.isActive = active ? QStringLiteral("Y") : QStringLiteral("N");
    Q_EMIT changed();
}

bool TabelaPrecoForm::validate()
{
    m_descricaoError = m_tabela.desTabelacao.trimmed().isEmpty() ? tr("Descrição é obrigatória") : QString();
    m_tipoError = m_tabela.flgTipo.trimmed().isEmpty() ? tr("Tipo é obrigatório") : QString();
    m_precoKgError.clear();
    // The price is reset first, so empty or unparsable text leaves the table with no price.
    m_tabela.precoTotalKg.reset();
    if (const QString price = m_precoKgText.trimmed(); !price.isEmpty()) {
        if (const std::optional<Money> amount = Money::parse(price))
            m_tabela.precoTotalKg = *amount;
        else
            m_precoKgError = tr("Preço deve ser maior ou igual a zero");
    }
    Q_EMIT changed();
    return m_descricaoError.isEmpty() && m_tipoError.isEmpty() && m_precoKgError.isEmpty();
}

QCoro::Task<std::optional<QString>> TabelaPrecoForm::save()
{
    // While m_saving is set, validate() is not even run. A second click therefore returns nullopt
    // untouched.
    if (m_saving || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    // Made whole before the wait, so that nothing temporary spans it.
    QCoro::Task<QString> saving = FormSave::settle(
        this,
        [this] {
            m_saving = false;
            Q_EMIT changed();
        },
        write(m_tabelas, m_tabela, m_editing), tr("Erro ao salvar tabela de preço"));
    co_return co_await std::move(saving);
}

// The table is taken by value, so the coroutine holds its own copy and later edits cannot alter a
// save in progress.
QCoro::Task<QString> TabelaPrecoForm::write(TabelaPrecoService &tabelas, Tabelacao tabela, bool editing)
{
    // Editing updates by codTabelacao; otherwise a new table is created.
    if (editing) {
        co_await tabelas.updateTabelaPreco(tabela.codTabelacao, tabela);
        co_return tr("Tabela de preço atualizada com sucesso!");
    }
    co_await tabelas.createTabelaPreco(tabela);
    co_return tr("Tabela de preço criada com sucesso!");
}
