#pragma once

#include "services/Tabelacao.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class TabelaPrecoService;

// The price table editor without its widgets: the five fields, one error per
// field and the save.
class TabelaPrecoForm final : public QObject
{
    Q_OBJECT

public:
    TabelaPrecoForm(TabelaPrecoService &tabelas, std::optional<Tabelacao> editing, QObject *parent = nullptr);

    bool isEditing() const { return m_editing; }
    const Tabelacao &tabela() const { return m_tabela; }
    // Empty for no price per kilogram; 0 shows as an empty field.
    const QString &precoKgText() const { return m_precoKgText; }
    // Whether a field differs from what the editor opened with.
    bool hasChanges() const;

    void setDescricao(const QString &text);
    void setTipo(const QString &code);
    void setPrecoKgText(const QString &text);
    void setObservacao(const QString &text);
    void setActive(bool active);

    const QString &descricaoError() const { return m_descricaoError; }
    const QString &tipoError() const { return m_tipoError; }
    const QString &precoKgError() const { return m_precoKgError; }
    bool isSaving() const { return m_saving; }

    bool validate();
    // The success message; none when a check failed. Fails with the message
    // for the user.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<QString> write(TabelaPrecoService &tabelas, Tabelacao tabela, bool editing);
    TabelaPrecoService &m_tabelas;
    bool m_editing;
    Tabelacao m_tabela;
    Tabelacao m_initial;
    QString m_precoKgText;
    QString m_initialPrecoKgText;
    QString m_descricaoError;
    QString m_tipoError;
    QString m_precoKgError;
    bool m_saving = false;
};
