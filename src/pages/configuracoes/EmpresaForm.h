#pragma once

#include "services/EmpresaConfig.h"

#include <QCoroTask>
#include <QObject>

class EmpresaConfigService;

// The company's details without their widgets: the record as edited, the
// masks of CNPJ and phone, the checks and the save.
class EmpresaForm final : public QObject
{
    Q_OBJECT

public:
    enum class Field
    {
        Nome,
        Cnpj,
        Telefone,
        Email,
        Endereco,
        Cidade,
        Uf,
        LogoUrl
    };

    explicit EmpresaForm(EmpresaConfigService &service, QObject *parent = nullptr);

    const EmpresaConfig &record() const { return m_record; }
    const QString &error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    // Whether the record was read; until then nothing can be saved, since
    // saving the empty record would erase the stored one.
    bool isLoaded() const { return m_loaded; }
    // Why the last read failed; empty when it did not.
    const QString &loadError() const { return m_loadError; }
    bool isSaving() const { return m_saving; }

    // CNPJ and phone are masked as they are typed.
    void set(Field field, const QString &value);
    // Reads the record, again after a failed read.
    QCoro::Task<> load();
    // The first failing check goes to error(); true when all pass.
    bool validate();
    // The server's message on success, none when a check failed or the
    // record was never read; fails with the message for the user.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    EmpresaConfigService &m_service;
    EmpresaConfig m_record;
    QString m_error;
    QString m_loadError;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_saving = false;
};
