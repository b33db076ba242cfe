#include "pages/tabelasPreco/TabelaPrecoForm.h"

#include "api/ApiError.h"
#include "services/TabelaPrecoService.h"

#include <QPointer>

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
    m_tabela.lstProdutos.clear();
    if (m_tabela.precoTotalKg && !m_tabela.precoTotalKg->isZero())
        m_precoKgText = m_tabela.precoTotalKg->toInputText();
    else
        m_tabela.precoTotalKg.reset();
    m_initial = m_tabela;
    m_initialPrecoKgText = m_precoKgText;
}

bool TabelaPrecoForm::hasChanges() const
{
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
    if (m_saving || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    QPointer<TabelaPrecoForm> self(this);
    const Tabelacao tabela = m_tabela;
    const bool editing = m_editing;
    TabelaPrecoService &tabelas = m_tabelas;
    std::optional<QString> message;
    std::optional<ApiError> failure;
    try {
        if (editing) {
            co_await tabelas.updateTabelaPreco(tabela.codTabelacao, tabela);
            message = tr("Tabela de preço atualizada com sucesso!");
        } else {
            co_await tabelas.createTabelaPreco(tabela);
            message = tr("Tabela de preço criada com sucesso!");
        }
    } catch (const ApiError &error) {
        failure = error;
    }
    if (self) {
        m_saving = false;
        Q_EMIT changed();
    }
    if (failure)
        throw ApiError(failure->kind(),
                       failure->message().isEmpty() ? tr("Erro ao salvar tabela de preço") : failure->message(),
                       failure->status());
    co_return message;
}
