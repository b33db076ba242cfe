/*
 * Holds the company record being edited and moves it between the widgets and EmpresaConfigService.
 * load() fills the record and sets m_loaded, which save() requires, so nothing is written before a
 * successful read. set() masks CNPJ and phone as they are typed and clears the last check message.
 * Every state change emits changed() so the view can redraw.
 */
#include "pages/configuracoes/EmpresaForm.h"

#include "api/ApiError.h"
#include "pages/configuracoes/ProfileChecks.h"
#include "services/EmpresaConfigService.h"
#include "services/Masks.h"

#include <QPointer>

EmpresaForm::EmpresaForm(EmpresaConfigService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void EmpresaForm::set(Field field, const QString &value)
{
    switch (field) {
    case Field::Nome:
        m_record.nome = value;
        break;
    case Field::Cnpj:
        m_record.cnpj = Masks::cnpjAsTyped(value);
        break;
    case Field::Telefone:
        m_record.telefone = Masks::phoneAsTyped(value);
        break;
    case Field::Email:
        m_record.email = value;
        break;
    case Field::Endereco:
        m_record.endereco = value;
        break;
    case Field::Cidade:
        m_record.cidade = value;
        break;
    case Field::Uf:
        m_record.uf = value;
        break;
    case Field::LogoUrl:
        m_record.logoUrl = value;
        break;
    }
    m_error.clear();
    Q_EMIT changed();
}

QCoro::Task<> EmpresaForm::load()
{
    // A load while another is running is ignored, not run in parallel.
    if (m_loading)
        co_return;
    m_loading = true;
    m_loadError.clear();
    Q_EMIT changed();
    // The form can be destroyed while the read is awaited. The QPointer tells whether it still
    // exists, and the service sits in a local so nothing after the await reaches it through this.
    QPointer<EmpresaForm> self(this);
    EmpresaConfigService &service = m_service;
    std::optional<EmpresaConfig> record;
    QString failure;
    try {
        record = co_await service.read();
    } catch (const ApiError &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    m_loading = false;
    // A failed reload keeps the record and m_loaded from an earlier successful read; only the
    // error is set.
    if (record) {
        m_record = *record;
        m_loaded = true;
    } else {
        m_loadError = failure;
    }
    Q_EMIT changed();
}

bool EmpresaForm::validate()
{
    if (m_record.nome.trimmed().isEmpty())
        m_error = tr("Nome da empresa é obrigatório");
    else if (!m_record.cnpj.isEmpty() && Masks::digitsOf(m_record.cnpj).size() != 14)
        m_error = tr("CNPJ deve ter 14 dígitos");
    else if (!m_record.email.isEmpty() && !ProfileChecks::isEmail(m_record.email))
        m_error = tr("Email inválido");
    else if (!m_record.telefone.isEmpty() && Masks::digitsOf(m_record.telefone).size() < 10)
        m_error = tr("Telefone deve ter pelo menos 10 dígitos");
    else
        m_error.clear();
    Q_EMIT changed();
    return m_error.isEmpty();
}

QCoro::Task<std::optional<QString>> EmpresaForm::save()
{
    // validate() runs last, so a busy or unread form returns none without touching the shown
    // error.
    if (m_saving || !m_loaded || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    QPointer<EmpresaForm> self(this);
    EmpresaConfigService &service = m_service;
    std::optional<QString> message;
    std::optional<ApiError> failure;
    try {
        message = co_await service.update(m_record);
    } catch (const ApiError &error) {
        failure = error;
    }
    if (self) {
        m_saving = false;
        Q_EMIT changed();
    }
    // The failure is rethrown even when the form is gone, so the caller still learns of it. An
    // empty server message becomes the generic one.
    if (failure)
        throw ApiError(failure->kind(), failure->message().isEmpty() ? tr("Erro ao salvar") : failure->message(),
                       failure->status());
    co_return message;
}
