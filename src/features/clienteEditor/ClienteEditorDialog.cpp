/*
 * A modal, two-step editor that shows and edits the state held by a ClienteForm. The constructor
 * builds a fixed frame: header, step marks, error banner, retry, a scrollable body and footer
 * buttons. It routes the form's changed signal to rebuild. rebuild refreshes that frame each time,
 * then compares a structure signature with the last one. If they match, it only syncs the existing
 * inputs; otherwise it throws away the body and builds step 1 or step 2 anew. Widgets write input
 * straight into the form, and m_bindings and m_addresses keep what is needed to read form values
 * back into live widgets.
 */
#include "features/clienteEditor/ClienteEditorDialog.h"

#include "components/CustomSelect.h"
#include "features/clienteEditor/ClienteForm.h"
#include "ui/DialogBackdrop.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using Field = ClienteForm::Field;
using AddressField = ClienteForm::AddressField;

namespace {

// Bold label used as the heading of each address card.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

// The form is parented to the dialog, so it lives exactly as long as the dialog. The form is
// opened with the options before the first rebuild, so the first view already reflects the
// requested step and record.
ClienteEditorDialog::ClienteEditorDialog(ClienteService &clientes, TabelaPrecoService &tabelasPreco,
                                         CepService &cep, Theme &theme, const Options &options,
                                         QWidget *parent)
    : QDialog(parent)
    , m_theme(theme)
    , m_form(new ClienteForm(clientes, tabelasPreco, cep, this))
{
    setObjectName(QStringLiteral("clienteEditor"));
    // The dialog frees itself once closed; saveAndClose relies on a QPointer because of this.
    setAttribute(Qt::WA_DeleteOnClose);
    if (options.reporter)
        m_form->setReporter(*options.reporter);
    setModal(true);
    // A press around it closes it without saving, but never halfway through a save.
    DialogBackdrop::closeOnPress(this, [this] {
        if (!m_form->isSaving())
            reject();
    });
    resize(720, 640);
    // A cliente given with codCliente 0 or less is treated as a new one, so the titles and the
    // save button read "Novo"/"Criar".
    const bool editing = options.cliente && options.cliente->codCliente > 0;
    setWindowTitle(editing ? tr("Editar Cliente") : tr("Novo Cliente"));

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *small = new QLabel(tr("Cliente"), this);
    small->setObjectName(QStringLiteral("muted"));
    titles->addWidget(small);
    auto *title = new QLabel(editing ? tr("Editar Cliente") : tr("Novo Cliente"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    titles->addWidget(title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(tr("Fechar"), this);
    close->setObjectName(QStringLiteral("closeEditor"));
    // Enter in a field must not trigger Fechar; only the step buttons set in rebuild may be the
    // default.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *steps = new QHBoxLayout;
    m_step1Mark = new QLabel(QStringLiteral("①  ") + tr("Dados Pessoais"), this);
    m_step2Mark = new QLabel(QStringLiteral("②  ") + tr("Endereços"), this);
    steps->addWidget(m_step1Mark);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    steps->addWidget(line, 1);
    steps->addWidget(m_step2Mark);
    layout->addLayout(steps);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("editorError"));
    m_banner->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                           "border-radius: 8px; padding: 8px;"));
    m_banner->setWordWrap(true);
    layout->addWidget(m_banner);
    m_retry = new QPushButton(tr("Tentar novamente"), this);
    m_retry->setObjectName(QStringLiteral("retryLoad"));
    m_retry->setAutoDefault(false);
    // The form is the connection's context, so the connection ends with the form. rebuild hides
    // this button while a reload is running.
    connect(m_retry, &QPushButton::clicked, m_form, [this] { m_form->reloadRecord(); });
    layout->addWidget(m_retry, 0, Qt::AlignLeft);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Left without a parent here; setWidget hands ownership to the scroll area.
    auto *holder = new QWidget;
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    m_previous = new QPushButton(tr("Anterior"), this);
    m_previous->setObjectName(QStringLiteral("previousStep"));
    // The step buttons only tell the form. What is shown is derived from the form's step in
    // rebuild.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_form->setStep(1); });
    footer->addWidget(m_previous);
    footer->addStretch();
    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setAutoDefault(false);
    cancel->setObjectName(QStringLiteral("cancelEditor"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_next = new QPushButton(tr("Próximo"), this);
    m_next->setObjectName(QStringLiteral("nextStep"));
    m_next->setProperty("variant", QStringLiteral("primary"));
    connect(m_next, &QPushButton::clicked, this, [this] { m_form->setStep(2); });
    footer->addWidget(m_next);
    m_saving = new Spinner(18, this);
    footer->addWidget(m_saving);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveCliente"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    // The coroutine's returned task is not kept; the dialog closes from inside it.
    connect(m_save, &QPushButton::clicked, this, &ClienteEditorDialog::saveAndClose);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    // The form's outcome signals are forwarded as the dialog's own signals, so callers only
    // connect to the dialog.
    connect(m_form, &ClienteForm::changed, this, &ClienteEditorDialog::rebuild);
    connect(m_form, &ClienteForm::succeeded, this, &ClienteEditorDialog::succeeded);
    connect(m_form, &ClienteForm::failed, this, &ClienteEditorDialog::failed);
    connect(m_form, &ClienteForm::waiting, this, &ClienteEditorDialog::waiting);
    connect(m_form, &ClienteForm::saved, this, &ClienteEditorDialog::saved);
    m_form->open(options.cliente, options.initialStep, options.prefillNome);
    // Called directly so the body exists from the start. With m_content still null, this always
    // builds rather than syncs.
    rebuild();
}

// Builds a signature of everything that decides which widgets exist. Typed values are left out, so
// typing never rebuilds and the focused field keeps its cursor. Links with codes 12 (flag Y) and
// 15 (flag N) add "12Y,15N,". Addresses with ids 1 (Y) and 2 (N) add "1Y;2N;". Adding, removing,
// reordering or re-defaulting either list therefore changes the string.
QString ClienteEditorDialog::structure() const
{
    // What changes the set of widgets; values are synced in place.
    QString signature = QStringLiteral("%1|%2|%3|%4|%5|%6|")
                            .arg(m_form->step())
                            .arg(m_form->isLoadingRecord())
                            .arg(m_form->cliente().flgTipoCliente)
                            .arg(m_form->tablesLoading())
                            .arg(m_form->linkableTables().size())
                            .arg(m_form->isEditing());
    for (const ClienteTabelacao &link : m_form->cliente().lstTabelacoes)
        signature += QString::number(link.codTabelacao) + link.flgPadrao + QLatin1Char(',');
    for (const ClienteForm::Address &address : m_form->addresses())
        signature += QStringLiteral("%1%2;").arg(address.id).arg(address.endereco.flgEnderecoPadrao);
    return signature;
}

// Runs on every form change. The frame's labels and buttons are always refreshed; the body is
// rebuilt only when its structure changed.
void ClienteEditorDialog::rebuild()
{
    const int step = m_form->step();
    m_subtitle->setText(step == 1 ? tr("Informações básicas do cliente") : tr("Endereços do cliente"));
    const QString primary = m_theme.color(QStringLiteral("primary")).name();
    // Step 1's mark always stays highlighted; step 2's is highlighted only while that step is
    // shown.
    m_step1Mark->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(primary));
    m_step2Mark->setStyleSheet(step == 2 ? QStringLiteral("color: %1; font-weight: 700;").arg(primary)
                                         : QString());
    // A record-load error takes precedence over the general form error. When both are empty, the
    // banner hides.
    const QString error = m_form->recordError().isEmpty() ? m_form->error() : m_form->recordError();
    m_banner->setText(error);
    m_banner->setVisible(!error.isEmpty());
    // Retry is offered only after a failed load, never while a reload is still running.
    m_retry->setVisible(!m_form->recordError().isEmpty() && !m_form->isLoadingRecord());
    m_previous->setVisible(step == 2);
    m_next->setVisible(step == 1);
    m_save->setVisible(step == 2);
    // Enter presses the button of the step in view, never a hidden one.
    for (QPushButton *button : {m_previous, m_next, m_save})
        button->setAutoDefault(false);
    // setDefault is applied after every autoDefault is cleared, so exactly one visible button
    // answers Enter.
    m_next->setDefault(step == 1);
    m_save->setDefault(step == 2);
    const bool ready = !m_form->isLoadingRecord();
    m_previous->setEnabled(ready);
    m_next->setEnabled(ready);
    // Saving is governed by the form's canSave alone, not by the loading flag used for the step
    // buttons.
    m_save->setEnabled(m_form->canSave());
    m_saving->setVisible(m_form->isSaving());
    m_save->setText(m_form->isSaving() ? tr("Salvando...")
                                       : (m_form->isEditing() ? tr("Atualizar") : tr("Criar Cliente")));

    const QString structure = this->structure();
    // With the same structure, the existing widgets are kept and only their values and postal-code
    // state are refreshed.
    if (structure == m_structure && m_content) {
        sync();
        return;
    }
    m_structure = structure;
    // Both lists point into the old body, so they are emptied before it goes; the builders below
    // fill them again.
    m_bindings.clear();
    m_addresses.clear();
    if (m_content) {
        // Out of the layout at once: it must not share the room with its successor.
        m_body->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, since rebuild can be reached from a signal of a
        // widget inside the old body.
        m_content->deleteLater();
    }
    if (m_form->isLoadingRecord()) {
        m_content = new QLabel(tr("Carregando dados do cliente..."));
    } else {
        // The new page has no parent until addWidget places it inside the scroll area's holder.
        m_content = step == 1 ? buildStep1() : buildStep2();
    }
    m_body->addWidget(m_content);
}

// The await can outlast the dialog; Fechar, for instance, still rejects while saving, and
// WA_DeleteOnClose then deletes it. self is then null and accept is skipped. The dialog closes
// only on a successful save.
QCoro::Task<> ClienteEditorDialog::saveAndClose()
{
    QPointer<ClienteEditorDialog> self(this);
    const bool saved = co_await m_form->save();
    if (saved && self)
        accept();
}

void ClienteEditorDialog::sync()
{
    // Masks may change what was typed, and a postal-code lookup fills the
    // address; the field then shows the stored text.
    for (const auto &[edit, value] : std::as_const(m_bindings)) {
        const QString text = value();
        // setText fires only when the text differs, which keeps the cursor where it is. It does
        // not emit textEdited, so nothing is written back into the form.
        if (edit->text() != text)
            edit->setText(text);
    }
    // Widgets and addresses are paired by id; widgets whose address no longer exists are left
    // untouched.
    for (const AddressWidgets &widgets : std::as_const(m_addresses)) {
        for (const ClienteForm::Address &address : m_form->addresses()) {
            if (address.id == widgets.id)
                showCepState(widgets, address);
        }
    }
}

// Builds the "Dados Pessoais" page. Each text field registers a binding, so later syncs can
// refresh it from the form.
QWidget *ClienteEditorDialog::buildStep1()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignLeft);
    const Cliente &cliente = m_form->cliente();
    // Only "F" counts as a person. Any other type, including an empty one, shows CNPJ and no birth
    // date.
    const bool person = cliente.flgTipoCliente == QLatin1String("F");

    auto *type = new CustomSelect(m_theme, page);
    type->setObjectName(QStringLiteral("tipoCliente"));
    type->setOptions({{QStringLiteral("F"), clienteTypeLabel(QStringLiteral("F"))},
                      {QStringLiteral("J"), clienteTypeLabel(QStringLiteral("J"))}});
    type->setPlaceholder(tr("Selecione o tipo"));
    type->setValue(cliente.flgTipoCliente);
    connect(type, &CustomSelect::valueChosen, this, [this](const QString &value) { m_form->setTipo(value); });
    form->addRow(tr("Tipo de Cliente *"), type);

    // The getter gives the field's first text and is stored in m_bindings for sync; each keystroke
    // goes to setField. A maxLength of 0 leaves Qt's default limit.
    const auto addText = [this, page](const QString &name, const QString &placeholder, Field field,
                                      std::function<QString()> value, int maxLength = 0) {
        auto *edit = new QLineEdit(value(), page);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString &text) { m_form->setField(field, text); });
        m_bindings.append({edit, std::move(value)});
        return edit;
    };
    form->addRow(tr("Nome/Razão Social *"),
                 addText(QStringLiteral("nome"), person ? tr("Nome completo") : tr("Razão social"),
                         Field::Nome, [this] { return m_form->cliente().nome; }));
    // The limits equal the masks' lengths: "000.000.000-00" has 14 characters and
    // "00.000.000/0000-00" has 18.
    if (person)
        form->addRow(tr("CPF"), addText(
                                    QStringLiteral("cpf"), QStringLiteral("000.000.000-00"), Field::Cpf,
                                    [this] { return m_form->cliente().cpf; }, 14));
    else
        form->addRow(tr("CNPJ"), addText(
                                     QStringLiteral("cnpj"), QStringLiteral("00.000.000/0000-00"),
                                     Field::Cnpj, [this] { return m_form->cliente().cnpj; }, 18));
    if (person) {
        auto *birth = new QDateEdit(page);
        birth->setObjectName(QStringLiteral("dtaNascimento"));
        birth->setCalendarPopup(true);
        birth->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The day before the earliest date stands for "not informed".
        birth->setSpecialValueText(QStringLiteral(" "));
        birth->setMinimumDate(QDate(1799, 12, 31));
        birth->setMaximumDate(QDate::currentDate());
        // The stored date is ISO text. An empty or unparsable value falls back to the minimum,
        // which displays blank.
        const QDate current = QDate::fromString(cliente.dtaNascimento, Qt::ISODate);
        birth->setDate(current.isValid() ? current : birth->minimumDate());
        // The minimum date is written back as an empty string, so clearing the field or choosing
        // the sentinel day stores "not informed".
        connect(birth, &QDateEdit::dateChanged, this, [this, birth](const QDate &date) {
            m_form->setField(Field::DtaNascimento,
                             date == birth->minimumDate() ? QString() : date.toString(Qt::ISODate));
        });
        auto *clear = new QPushButton(tr("Limpar"), page);
        clear->setObjectName(QStringLiteral("clearDtaNascimento"));
        clear->setAutoDefault(false);
        // Resetting to the minimum fires dateChanged, which stores the empty value.
        connect(clear, &QPushButton::clicked, birth, [birth] { birth->setDate(birth->minimumDate()); });
        auto *row = new QHBoxLayout;
        row->addWidget(birth, 1);
        row->addWidget(clear);
        form->addRow(tr("Data de Nascimento"), row);
    }
    auto *phones = new QHBoxLayout;
    // Both phone limits are 15, the length of "(00) 00000-0000".
    phones->addWidget(addText(
        QStringLiteral("telefone"), QStringLiteral("(00) 00000-0000"), Field::Telefone,
        [this] { return m_form->cliente().telefone; }, 15));
    phones->addWidget(new QLabel(tr("Celular *"), page));
    phones->addWidget(addText(
        QStringLiteral("celular"), QStringLiteral("(00) 00000-0000"), Field::Celular,
        [this] { return m_form->cliente().celular; }, 15));
    form->addRow(tr("Telefone"), phones);
    form->addRow(tr("Email"), addText(QStringLiteral("email"), QStringLiteral("cliente@email.com"),
                                      Field::Email, [this] { return m_form->cliente().email; }));
    form->addRow(tr("Tabelas de Preços *"), buildTables());
    auto *credit = addText(QStringLiteral("creditos"), QStringLiteral("0,00"), Field::Creditos,
                           [this] { return m_form->cliente().creditos.toInputText(); });
    // Credits can be entered only when creating a customer; while editing, the field shows the
    // stored amount read-only.
    credit->setEnabled(!m_form->isEditing());
    // Typed freely; the amount is read when the field is left.
    disconnect(credit, &QLineEdit::textEdited, this, nullptr);
    connect(credit, &QLineEdit::editingFinished, this,
            [this, credit] { m_form->setField(Field::Creditos, credit->text()); });
    form->addRow(m_form->isEditing() ? tr("Créditos") + tr(" (Não editável)") : tr("Créditos"), credit);
    return page;
}

// Builds the price-table picker: a menu of tables that can still be linked, plus one row per
// linked table.
QWidget *ClienteEditorDialog::buildTables()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *hint = new QLabel(tr("Selecione as tabelas e defina qual será a padrão"), box);
    hint->setObjectName(QStringLiteral("muted"));
    top->addWidget(hint, 1);
    auto *add = new QPushButton(m_form->tablesLoading() ? tr("Carregando...") : tr("Adicionar"), box);
    add->setObjectName(QStringLiteral("addTable"));
    // Adding is disabled while tables load or when nothing is left to link.
    add->setEnabled(!m_form->tablesLoading() && !m_form->linkableTables().isEmpty());
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("availableTables"));
    menu->addSection(tr("Tabelas disponíveis"));
    for (const ItemFiltro &table : m_form->linkableTables())
        menu->addAction(table.description, this, [this, table] { m_form->linkTable(table); });
    add->setMenu(menu);
    top->addWidget(add);
    layout->addLayout(top);

    const QList<ClienteTabelacao> &links = m_form->cliente().lstTabelacoes;
    if (links.isEmpty()) {
        auto *empty = new QLabel(tr("Nenhuma tabela de preços selecionada") + QStringLiteral("\n") +
                                     tr("Clique em \"Adicionar\" para vincular uma tabela a este cliente"),
                                 box);
        empty->setStyleSheet(
            QStringLiteral("border: 1px dashed palette(mid); border-radius: 8px; padding: 12px;"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
    }
    // Buttons act by position i. The structure includes every link, so any change to the list
    // rebuilds these rows with fresh indices.
    for (int i = 0; i < links.size(); ++i) {
        const ClienteTabelacao &link = links[i];
        const bool isDefault = link.flgPadrao == QLatin1String("Y");
        auto *row = new QHBoxLayout;
        auto *star = new QToolButton(box);
        star->setText(isDefault ? QStringLiteral("★") : QStringLiteral("☆"));
        star->setToolTip(isDefault ? tr("Tabela padrão") : tr("Definir como padrão"));
        connect(star, &QToolButton::clicked, this, [this, i] { m_form->makeDefaultTable(i); });
        row->addWidget(star);
        auto *name = new QLabel(
            link.desTabelacao.isEmpty() ? tr("Tabela #%1").arg(link.codTabelacao) : link.desTabelacao, box);
        row->addWidget(name, 1);
        if (isDefault) {
            row->addWidget(new QLabel(QStringLiteral("✓ ") + tr("Tabela padrão do cliente"), box));
            auto *badge = new QLabel(tr("Padrão"), box);
            badge->setObjectName(QStringLiteral("keyCap"));
            row->addWidget(badge);
        } else {
            auto *makeDefault = new QPushButton(tr("Definir padrão"), box);
            connect(makeDefault, &QPushButton::clicked, this, [this, i] { m_form->makeDefaultTable(i); });
            row->addWidget(makeDefault);
        }
        auto *remove = new QToolButton(box);
        remove->setObjectName(QStringLiteral("removeTable"));
        remove->setIcon(SvgIcons::icon(QStringLiteral("x"), m_theme.color(QStringLiteral("destructive"))));
        // Whether a table can be removed is left to the form. When it refuses, the tooltip asks
        // for another default first.
        const bool removable = m_form->canRemoveTable(i);
        remove->setEnabled(removable);
        remove->setToolTip(removable ? tr("Remover tabela")
                                     : tr("Defina outra tabela como padrão antes de remover"));
        connect(remove, &QToolButton::clicked, this, [this, i] { m_form->removeTable(i); });
        row->addWidget(remove);
        layout->addLayout(row);
    }
    // The hint about adding more appears only with exactly one linked table.
    if (links.size() == 1) {
        auto *note = new QLabel(tr("Você pode adicionar mais tabelas de preços para este cliente."), box);
        note->setObjectName(QStringLiteral("muted"));
        layout->addWidget(note);
    }
    return box;
}

// Builds the "Endereços" page, with one card per address in the form's order. The add button
// always follows the cards.
QWidget *ClienteEditorDialog::buildStep2()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    if (m_form->addresses().isEmpty()) {
        auto *empty = new QLabel(
            tr("Nenhum endereço cadastrado. Você pode adicionar agora ou continuar sem endereço."), page);
        empty->setWordWrap(true);
        empty->setStyleSheet(
            QStringLiteral("border: 1px dashed palette(mid); border-radius: 8px; padding: 12px;"));
        layout->addWidget(empty);
    }
    for (int i = 0; i < m_form->addresses().size(); ++i)
        layout->addWidget(buildAddress(i));
    auto *add = new QPushButton(tr("Adicionar Endereço"), page);
    add->setObjectName(QStringLiteral("addAddress"));
    connect(add, &QPushButton::clicked, this, [this] { m_form->addAddress(); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// The lock icon is appended to locks, so showCepState can show it only while the lookup's address
// holds.
QWidget *ClienteEditorDialog::lockableLabel(const QString &text, QWidget *parent, QList<QWidget *> &locks) const
{
    auto *label = new QWidget(parent);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *lock = new QLabel(label);
    lock->setPixmap(
        SvgIcons::pixmap(QStringLiteral("lock"), m_theme.color(QStringLiteral("muted-foreground")), 12));
    row->addWidget(lock);
    row->addWidget(new QLabel(text, label), 1);
    locks.append(lock);
    return label;
}

// Applies one address's lookup state to its widgets in place. The border is green when locked, red
// on error and plain otherwise. The note prefers loading, then the error, then the check mark,
// then the hint for an empty CEP; otherwise it is blank.
void ClienteEditorDialog::showCepState(const AddressWidgets &widgets, const ClienteForm::Address &address)
{
    const ClienteForm::CepState &cep = address.cep;
    widgets.cep->setStyleSheet(cep.locked              ? QStringLiteral("border: 2px solid #16a34a;")
                               : !cep.error.isEmpty() ? QStringLiteral("border: 2px solid #dc2626;")
                                                      : QString());
    QString note;
    if (cep.loading)
        note = tr("Buscando endereço...");
    else if (!cep.error.isEmpty())
        note = cep.error;
    else if (cep.locked)
        note = QStringLiteral("✓");
    else if (address.endereco.cep.isEmpty())
        note = tr("Digite o CEP para preencher o endereço automaticamente, ou preencha os campos manualmente.");
    widgets.note->setText(note);
    const QString noteName = cep.error.isEmpty() ? QStringLiteral("muted") : QStringLiteral("cepError");
    // Restyling is repeated only when the name actually changes between "muted" and "cepError".
    if (widgets.note->objectName() != noteName) {
        widgets.note->setObjectName(noteName);
        // Its look comes from the style sheet by name.
        widgets.note->style()->unpolish(widgets.note);
        widgets.note->style()->polish(widgets.note);
    }
    widgets.spinner->setVisible(cep.loading);
    for (QLineEdit *edit : widgets.lockable)
        edit->setReadOnly(cep.locked);
    for (QWidget *lock : widgets.locks)
        lock->setVisible(cep.locked);
    widgets.unlock->setVisible(cep.locked);
    widgets.uf->setEnabled(!cep.locked);
    // Set only when different, so a sync does not reassign an unchanged UF.
    if (widgets.uf->value() != address.endereco.uf)
        widgets.uf->setValue(address.endereco.uf);
}

// Form calls use the card's index, while reads go through the address id. The id keeps each
// binding on its own address if positions change.
QWidget *ClienteEditorDialog::buildAddress(int index)
{
    const ClienteForm::Address &address = m_form->addresses().at(index);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("addressCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(caption(tr("Endereço %1").arg(index + 1), card));
    const bool isDefault = address.endereco.flgEnderecoPadrao == QLatin1String("Y");
    if (isDefault) {
        auto *badge = new QLabel(tr("Padrão"), card);
        badge->setObjectName(QStringLiteral("keyCap"));
        head->addWidget(badge);
    }
    head->addStretch();
    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("removeAddress"));
    remove->setIcon(SvgIcons::icon(QStringLiteral("x"), m_theme.color(QStringLiteral("destructive"))));
    remove->setToolTip(tr("Remover endereço"));
    connect(remove, &QToolButton::clicked, this, [this, index] { m_form->removeAddress(index); });
    head->addWidget(remove);
    layout->addLayout(head);

    auto *form = new QFormLayout;
    const int id = address.id;
    // Searches the form's current addresses by id on each call and returns null once the address
    // is gone. The fields then show empty text.
    const auto current = [this, id]() -> const Endereco * {
        for (const ClienteForm::Address &entry : m_form->addresses()) {
            if (entry.id == id)
                return &entry.endereco;
        }
        return nullptr;
    };
    // The lookup's state changes these widgets in place, so that the field
    // being typed in keeps its focus and its keystrokes when the answer comes.
    AddressWidgets widgets;
    widgets.id = id;
    auto *cep = new QLineEdit(address.endereco.cep, card);
    widgets.cep = cep;
    cep->setObjectName(QStringLiteral("cep"));
    // 9 is the length of the "00000-000" mask.
    cep->setMaxLength(9);
    cep->setPlaceholderText(tr("00000-000 — opcional, preenchimento automático"));
    connect(cep, &QLineEdit::textEdited, this,
            [this, index](const QString &text) { m_form->setCep(index, text); });
    m_bindings.append({cep, [current] {
                           return current() ? current()->cep : QString();
                       }});
    auto *cepBox = new QVBoxLayout;
    cepBox->addWidget(cep);
    auto *noteRow = new QHBoxLayout;
    widgets.spinner = new Spinner(14, card);
    noteRow->addWidget(widgets.spinner);
    widgets.note = new QLabel(card);
    widgets.note->setWordWrap(true);
    noteRow->addWidget(widgets.note, 1);
    cepBox->addLayout(noteRow);
    form->addRow(tr("CEP"), cepBox);

    // Captures by reference for use while this card is built. The binding it stores copies only
    // current and read.
    const auto addText = [&](const QString &name, const QString &label, const QString &placeholder,
                             AddressField field, std::function<QString(const Endereco &)> read, bool lockable,
                             int maxLength = 0) {
        auto *edit = new QLineEdit(read(address.endereco), card);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        connect(edit, &QLineEdit::textEdited, this,
                [this, index, field](const QString &text) { m_form->setAddressField(index, field, text); });
        m_bindings.append({edit, [current, read] {
                               return current() ? read(*current()) : QString();
                           }});
        if (lockable)
            widgets.lockable.append(edit);
        // Lockable fields get a label with the lock icon; the rest get plain labels.
        form->addRow(lockable ? lockableLabel(label, card, widgets.locks) : new QLabel(label, card), edit);
        return edit;
    };
    addText(
        QStringLiteral("logradouro"), tr("Logradouro *"), tr("Rua, Avenida, etc."), AddressField::Logradouro,
        [](const Endereco &e) { return e.logradouro; }, true);
    // Shown only while the lookup's address is locked; pressing it asks the form to unlock that
    // address for manual edits.
    widgets.unlock =
        new QPushButton(tr("Preenchido pelo CEP") + QStringLiteral(" · ") + tr("Editar manualmente"), card);
    widgets.unlock->setFlat(true);
    widgets.unlock->setObjectName(QStringLiteral("editManually"));
    connect(widgets.unlock, &QPushButton::clicked, this, [this, index] { m_form->unlockAddress(index); });
    form->addRow(QString(), widgets.unlock);
    addText(
        QStringLiteral("numero"), tr("Número"), tr("123, S/N..."), AddressField::Numero,
        [](const Endereco &e) { return e.numero; }, false, 15);
    addText(
        QStringLiteral("bairro"), tr("Bairro *"), tr("Bairro"), AddressField::Bairro,
        [](const Endereco &e) { return e.bairro; }, true);
    addText(
        QStringLiteral("cidade"), tr("Cidade *"), tr("Cidade"), AddressField::Cidade,
        [](const Endereco &e) { return e.cidade; }, true);
    auto *uf = new CustomSelect(m_theme, card);
    uf->setObjectName(QStringLiteral("uf"));
    SelectOptions states;
    // Each state code is both the option's value and its label.
    for (const QString &code : ClienteForm::states())
        states.append({code, code});
    uf->setOptions(states);
    uf->setPlaceholder(tr("Selecione a UF"));
    uf->setValue(address.endereco.uf);
    widgets.uf = uf;
    connect(uf, &CustomSelect::valueChosen, this,
            [this, index](const QString &value) { m_form->setAddressField(index, AddressField::Uf, value); });
    form->addRow(lockableLabel(tr("UF *"), card, widgets.locks), uf);
    addText(
        QStringLiteral("complemento"), tr("Complemento"), tr("Apartamento, bloco, etc."),
        AddressField::Complemento, [](const Endereco &e) { return e.complemento; }, false);
    layout->addLayout(form);
    // Applied before the widgets are stored, so a new card already shows any lookup in progress or
    // its result.
    showCepState(widgets, address);
    m_addresses.append(widgets);
    // The "Definir como Padrão" button appears only on addresses that are not already the default.
    if (!isDefault) {
        auto *makeDefault = new QPushButton(tr("Definir como Padrão"), card);
        makeDefault->setObjectName(QStringLiteral("makeDefaultAddress"));
        connect(makeDefault, &QPushButton::clicked, this,
                [this, index] { m_form->makeDefaultAddress(index); });
        layout->addWidget(makeDefault, 0, Qt::AlignLeft);
    }
    return card;
}
