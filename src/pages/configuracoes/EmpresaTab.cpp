/*
 * Builds the company tab around an EmpresaForm and redraws every widget from the form in
 * refresh(), which runs on each changed(). A loading label, a retry area and the card with the
 * fields share the space, and the card shows only once the record is read. Each line edit sends
 * typed text to the form and takes the form's value back, so masking happens in the form.
 */
#include "pages/configuracoes/EmpresaTab.h"

#include "api/ApiError.h"
#include "components/OutcomeReporter.h"
#include "components/Toaster.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The 27 two-letter codes offered in the UF combo after its empty item; each item's data is its
// own code.
const QStringList kUfs{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                       "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Maps a form field to the record member it edits, mirroring EmpresaForm::set, so refresh() can
// write every edit back in one loop.
QString valueOf(const EmpresaConfig &record, EmpresaForm::Field field)
{
    switch (field) {
    case EmpresaForm::Field::Nome:
        return record.nome;
    case EmpresaForm::Field::Cnpj:
        return record.cnpj;
    case EmpresaForm::Field::Telefone:
        return record.telefone;
    case EmpresaForm::Field::Email:
        return record.email;
    case EmpresaForm::Field::Endereco:
        return record.endereco;
    case EmpresaForm::Field::Cidade:
        return record.cidade;
    case EmpresaForm::Field::Uf:
        return record.uf;
    case EmpresaForm::Field::LogoUrl:
        return record.logoUrl;
    }
    return {};
}
} // namespace

EmpresaTab::EmpresaTab(EmpresaConfigService &service, Toaster &toaster, bool canEdit, QWidget *parent)
    : QWidget(parent)
    , m_form(new EmpresaForm(service, this))
    , m_toaster(toaster)
    , m_canEdit(canEdit)
{
    setObjectName(QStringLiteral("empresaTab"));
    auto *layout = new QVBoxLayout(this);
    m_loading = new QLabel(tr("Carregando dados da empresa..."), this);
    m_loading->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_loading);

    // A failed read offers the read again and nothing else: the fields of a
    // record that was not read must not be saved over the stored one.
    m_failure = new QWidget(this);
    auto *failure = new QHBoxLayout(m_failure);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(QStringLiteral("empresaLoadError"));
    m_failureText->setProperty("role", QStringLiteral("formError"));
    m_failureText->setWordWrap(true);
    failure->addWidget(m_failureText, 1);
    auto *retry = new QPushButton(tr("Tentar novamente"), m_failure);
    retry->setObjectName(QStringLiteral("retryEmpresa"));
    // The retry's task is not awaited; its outcome reaches the view only through changed().
    connect(retry, &QPushButton::clicked, this, [this] { m_form->load(); });
    failure->addWidget(retry, 0, Qt::AlignTop);
    layout->addWidget(m_failure);

    m_card = new QWidget(this);
    auto *card = new QVBoxLayout(m_card);
    auto *heading = new QLabel(tr("Dados da Empresa"), m_card);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    card->addWidget(heading);
    m_subtitle = new QLabel(m_card);
    m_subtitle->setObjectName(QStringLiteral("muted"));
    card->addWidget(m_subtitle);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call puts the label on the current row and the widget on the row below. Callers advance
    // row by 2 per line of fields, and two calls on the same row sit side by side in the 2:1
    // stretched columns.
    const auto labelled = [&](const QString &label, QWidget *widget, int column, int span = 1) {
        grid->addWidget(new QLabel(label, m_card), row, column, 1, span);
        grid->addWidget(widget, row + 1, column, 1, span);
    };
    using Field = EmpresaForm::Field;
    labelled(tr("Nome da Empresa *"), field(Field::Nome, QStringLiteral("nome"), tr("Ex: Lavanderia Express")), 0, 2);
    row += 2;
    // The lengths fit the masked forms: "XX.XXX.XXX/XXXX-XX" is 18 characters and "(XX)
    // XXXXX-XXXX" is 15.
    labelled(tr("CNPJ"), field(Field::Cnpj, QStringLiteral("cnpj"), tr("XX.XXX.XXX/XXXX-XX"), 18), 0);
    labelled(tr("Telefone"), field(Field::Telefone, QStringLiteral("telefone"), tr("(XX) XXXXX-XXXX"), 15), 1);
    row += 2;
    labelled(tr("Email"), field(Field::Email, QStringLiteral("email"), tr("contato@lavanderia.com.br")), 0, 2);
    row += 2;
    labelled(tr("Endereço"), field(Field::Endereco, QStringLiteral("endereco"), tr("Rua, número, bairro")), 0, 2);
    row += 2;
    labelled(tr("Cidade"), field(Field::Cidade, QStringLiteral("cidade"), tr("Ex: São Paulo")), 0);
    m_uf = new QComboBox(m_card);
    m_uf->setObjectName(QStringLiteral("uf"));
    // The first item's empty value means no UF is chosen. refresh() also falls back to it for a
    // code not in the list.
    m_uf->addItem(tr("Selecione..."), QString());
    for (const QString &uf : kUfs)
        m_uf->addItem(uf, uf);
    // Uses activated, not currentIndexChanged, so refresh()'s own setCurrentIndex does not write
    // back into the form.
    connect(m_uf, &QComboBox::activated, this,
            [this](int index) { m_form->set(EmpresaForm::Field::Uf, m_uf->itemData(index).toString()); });
    labelled(tr("UF"), m_uf, 1);
    row += 2;
    labelled(tr("URL do Logo"), field(Field::LogoUrl, QStringLiteral("logoUrl"), tr("https://exemplo.com/logo.png")), 0,
             2);
    card->addLayout(grid);

    // The message stands beside the button, below every field, so showing it moves none of them.
    auto *footer = new QHBoxLayout;
    m_error = new QLabel(m_card);
    m_error->setObjectName(QStringLiteral("empresaError"));
    m_error->setProperty("role", QStringLiteral("formError"));
    m_error->setWordWrap(true);
    footer->addWidget(m_error, 1, Qt::AlignTop);
    footer->addStretch();
    m_save = new QPushButton(m_card);
    m_save->setObjectName(QStringLiteral("salvarEmpresa"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &EmpresaTab::save);
    footer->addWidget(m_save, 0, Qt::AlignTop);
    card->addLayout(footer);
    layout->addWidget(m_card);
    layout->addStretch();

    connect(m_form, &EmpresaForm::changed, this, &EmpresaTab::refresh);
    refresh();
    // The load starts after the connect, so its synchronous changed() already shows the loading
    // label.
    m_form->load();
}

QLineEdit *EmpresaTab::field(EmpresaForm::Field which, const QString &name, const QString &placeholder, int maxLength)
{
    auto *edit = new QLineEdit(m_card);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    connect(edit, &QLineEdit::textEdited, this, [this, which](const QString &text) { m_form->set(which, text); });
    // m_fields is what refresh() loops over to write values back and apply the edit right.
    m_fields.append({which, edit});
    return edit;
}

void EmpresaTab::setCanEdit(bool canEdit)
{
    m_canEdit = canEdit;
    refresh();
}

void EmpresaTab::refresh()
{
    const EmpresaConfig &record = m_form->record();
    m_loading->setVisible(m_form->isLoading());
    m_failureText->setText(m_form->loadError());
    // While loading, both the retry area and the card are hidden. Otherwise exactly one of them
    // shows, chosen by isLoaded().
    m_failure->setVisible(!m_form->isLoading() && !m_form->isLoaded());
    m_card->setVisible(!m_form->isLoading() && m_form->isLoaded());
    m_subtitle->setText(m_canEdit ? tr("Edite as informações da sua lavanderia")
                                  : tr("Visualização dos dados da empresa (somente leitura)"));
    m_error->setText(m_form->error());
    m_error->setVisible(!m_form->error().isEmpty());
    for (const auto &[which, edit] : std::as_const(m_fields)) {
        const QString value = valueOf(record, which);
        // Only a masked or reloaded text is written back, keeping the cursor otherwise.
        if (edit->text() != value)
            edit->setText(value);
        edit->setEnabled(m_canEdit);
    }
    // findData gives -1 for an empty or unknown code, which selects the "Selecione..." item.
    const int uf = m_uf->findData(record.uf);
    m_uf->setCurrentIndex(uf < 0 ? 0 : uf);
    m_uf->setEnabled(m_canEdit);
    m_save->setVisible(m_canEdit);
    // Without the edit right the button is hidden. When shown, it stays disabled until the record
    // is read and while a save runs.
    m_save->setEnabled(m_form->isLoaded() && !m_form->isSaving());
    m_save->setText(m_form->isSaving() ? tr("Salvando...") : tr("Salvar Alterações"));
}

QCoro::Task<> EmpresaTab::save()
{
    // The edit right is checked here as well, not only by hiding the button.
    if (!m_canEdit)
        co_return;
    // Told even when the tab, or the whole interface, went meanwhile.
    const OutcomeReporter reporter(m_toaster);
    try {
        const std::optional<QString> message = co_await m_form->save();
        // No message means the form declined, as when a check failed and error() already shows
        // why; no toast is given then.
        if (message)
            reporter.success(*message);
    } catch (const ApiError &error) {
        reporter.error(error.message());
    }
}
