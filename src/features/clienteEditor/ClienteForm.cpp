/*
 * Keeps an editable working copy of one customer and turns it into the record that is sent to the
 * server. open() fills the copy and starts reading the price tables and, when editing, the full
 * record; the setters mask and store what is typed and emit changed() so the widgets redraw.
 * Addresses are held apart from the copy, each with an id and its own postal-code lookup state,
 * and settled() folds them back into the customer at save time. The reading and saving coroutines
 * keep a QPointer to the form and check it after each await, because the form can be destroyed
 * while a request is running; save() then hands its outcome to the reporter instead of signals.
 */
#include "features/clienteEditor/ClienteForm.h"

#include "api/ApiError.h"
#include "api/Outbox.h"
#include "services/CepService.h"
#include "services/ClienteService.h"
#include "services/Masks.h"
#include "services/ServiceCall.h"
#include "services/TabelaPrecoService.h"

#include <QPointer>
#include <QRegularExpression>

// Fixed list of the 27 two-letter codes offered for an address's uf; built once on first call and
// shared by reference.
const QStringList &ClienteForm::states()
{
    static const QStringList codes{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
        QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
        QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    return codes;
}

ClienteForm::ClienteForm(ClienteService &clientes, TabelaPrecoService &tabelas, CepService &cep,
                         QObject *parent)
    : QObject(parent)
    , m_clientes(clientes)
    , m_tabelas(tabelas)
    , m_cep(cep)
{
}

QCoro::Task<> ClienteForm::open(std::optional<Cliente> cliente, int initialStep, QString prefillNome)
{
    QPointer<ClienteForm> self(this);
    // Any step other than 2 falls back to 1, so an initialStep of 0 or 3 opens on step 1.
    m_step = initialStep == 2 ? 2 : 1;
    m_error.clear();
    m_original = cliente;
    m_addresses.clear();
    // A new customer starts from a default Cliente; fill() also replaces the address list, so
    // nothing from a previous customer survives a reopen.
    fill(cliente.value_or(Cliente()));
    // The prefilled name applies only to new customers; an existing one keeps its stored name.
    if (!cliente && !prefillNome.isEmpty())
        m_copy.nome = prefillNome;
    Q_EMIT changed();

    // Cleared before any read so a previous customer's read failure does not keep blocking
    // canSave().
    m_recordError.clear();
    // Not awaited: the tables load alongside the record, and each task emits changed() on its own
    // when it finishes.
    loadTables();
    // Only a stored customer (codCliente above zero) is read again in full; the row given here may
    // lack its addresses.
    if (cliente && cliente->codCliente > 0)
        co_await loadRecord(cliente->codCliente);
}

QCoro::Task<> ClienteForm::reloadRecord()
{
    // Ignored while a read is running, so repeated clicks start at most one read; only an edited
    // customer has a code to read.
    if (isEditing() && !m_loadingRecord)
        co_await loadRecord(m_original->codCliente);
}

QCoro::Task<> ClienteForm::loadRecord(int codCliente)
{
    QPointer<ClienteForm> self(this);
    // While this is set canSave() is false, so a save cannot send the partial row before the
    // complete record arrives.
    m_loadingRecord = true;
    m_recordError.clear();
    Q_EMIT changed();
    try {
        const Cliente complete = co_await m_clientes.getClienteById(codCliente);
        // The form may have been destroyed during the await, and its members must not be touched
        // then.
        if (!self)
            co_return;
        fill(complete);
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        qCWarning(lcServices) << "Erro ao carregar dados completos do cliente:" << error.message();
        // Kept until a later read succeeds; canSave() stays false meanwhile.
        m_recordError = tr("Erro ao carregar dados do cliente");
        Q_EMIT failed(m_recordError);
    }
    // Reached after success and after a handled ApiError, so the loading flag drops whenever the
    // form still exists.
    m_loadingRecord = false;
    Q_EMIT changed();
}

QCoro::Task<> ClienteForm::loadTables()
{
    QPointer<ClienteForm> self(this);
    m_tablesLoading = true;
    // Emptied first so linkableTables() offers nothing stale while the read runs.
    m_tables.clear();
    try {
        const QList<ItemFiltro> tables = co_await m_tabelas.queryForFilter();
        if (!self)
            co_return;
        m_tables = tables;
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        qCWarning(lcServices) << "Erro ao carregar tabelações:" << error.message();
        // On failure the table list stays empty; the form stays usable and the message goes out
        // through failed().
        Q_EMIT failed(tr("Erro ao carregar tabelações disponíveis"));
    }
    m_tablesLoading = false;
    Q_EMIT changed();
}

void ClienteForm::fill(const Cliente &cliente)
{
    // The copy takes every field, then documents and postal codes are re-masked so stored values
    // look as if they were typed.
    m_copy = cliente;
    m_copy.cpf = Masks::cpf(cliente.cpf);
    m_copy.cnpj = Masks::cnpj(cliente.cnpj);
    // While editing, addresses live only in m_addresses; settled() puts them back into the
    // customer.
    m_copy.lstEnderecos.clear();
    m_addresses.clear();
    for (Endereco endereco : cliente.lstEnderecos) {
        endereco.cep = Masks::cep(endereco.cep);
        // An address without a state gets SP, the same default addAddress() uses.
        if (endereco.uf.isEmpty())
            endereco.uf = QStringLiteral("SP");
        // m_nextAddressId is never reset, so ids stay unique across reloads and a lookup started
        // before a refill finds no matching address.
        m_addresses.append({endereco, {}, m_nextAddressId++});
    }
}

void ClienteForm::setStep(int step)
{
    // Same rule as open(): anything but 2 means step 1.
    m_step = step == 2 ? 2 : 1;
    Q_EMIT changed();
}

void ClienteForm::edited()
{
    // Any edit clears the validation message left by the last save().
    m_error.clear();
    Q_EMIT changed();
}

void ClienteForm::setTipo(const QString &flgTipoCliente)
{
    m_copy.flgTipoCliente = flgTipoCliente;
    edited();
}

void ClienteForm::setField(Field field, const QString &value)
{
    switch (field) {
    case Field::Nome:
        m_copy.nome = value;
        break;
    case Field::Cpf:
        m_copy.cpf = Masks::cpf(value);
        break;
    case Field::Cnpj:
        m_copy.cnpj = Masks::cnpj(value);
        break;
    case Field::DtaNascimento:
        m_copy.dtaNascimento = value;
        break;
    case Field::Telefone:
        m_copy.telefone = Masks::phone(value);
        break;
    case Field::Celular:
        m_copy.celular = Masks::phone(value);
        break;
    case Field::Email:
        m_copy.email = value;
        break;
    case Field::Creditos:
        // Text Money::parse cannot read becomes a zero amount rather than keeping the old value.
        m_copy.creditos = Money::parse(value).value_or(Money());
        break;
    }
    edited();
}

QList<ItemFiltro> ClienteForm::linkableTables() const
{
    QList<ItemFiltro> linkable;
    for (const ItemFiltro &table : m_tables) {
        // A table counts as linked when its code string equals the link's number printed in
        // decimal, so code "7" matches codTabelacao 7 but "07" does not.
        const bool linked = std::any_of(
            m_copy.lstTabelacoes.cbegin(), m_copy.lstTabelacoes.cend(),
            [&](const ClienteTabelacao &link) { return QString::number(link.codTabelacao) == table.code; });
        if (!linked)
            linkable.append(table);
    }
    return linkable;
}

void ClienteForm::linkTable(const ItemFiltro &table)
{
    // toInt() gives 0 for a non-numeric code.
    const int cod = table.code.toInt();
    // Linking an already linked table does nothing and emits no signal.
    for (const ClienteTabelacao &link : std::as_const(m_copy.lstTabelacoes)) {
        if (link.codTabelacao == cod)
            return;
    }
    // The first link becomes the default (Y); later ones are N until makeDefaultTable() picks
    // them.
    m_copy.lstTabelacoes.append({m_copy.codCliente,
                                 cod,
                                 m_copy.lstTabelacoes.isEmpty() ? QStringLiteral("Y") : QStringLiteral("N"),
                                 table.description,
                                 {}});
    Q_EMIT changed();
}

void ClienteForm::makeDefaultTable(int index)
{
    // Exactly one entry ends as Y when index is in range; an index outside the list leaves every
    // entry N, which validate() then reports.
    for (qsizetype i = 0; i < m_copy.lstTabelacoes.size(); ++i)
        m_copy.lstTabelacoes[i].flgPadrao = i == index ? QStringLiteral("Y") : QStringLiteral("N");
    Q_EMIT changed();
}

bool ClienteForm::canRemoveTable(int index) const
{
    if (index < 0 || index >= m_copy.lstTabelacoes.size())
        return false;
    // The default link can go only when it is the last one. Example: links [Y, N] allow removing
    // index 1 but not index 0.
    return m_copy.lstTabelacoes.at(index).flgPadrao != QLatin1String("Y") || m_copy.lstTabelacoes.size() == 1;
}

void ClienteForm::removeTable(int index)
{
    if (!canRemoveTable(index))
        return;
    const bool wasDefault = m_copy.lstTabelacoes.at(index).flgPadrao == QLatin1String("Y");
    m_copy.lstTabelacoes.removeAt(index);
    // When a removed default leaves other links, the first remaining one inherits the default.
    if (wasDefault && !m_copy.lstTabelacoes.isEmpty())
        m_copy.lstTabelacoes.first().flgPadrao = QStringLiteral("Y");
    Q_EMIT changed();
}

void ClienteForm::addAddress()
{
    Endereco endereco;
    endereco.uf = QStringLiteral("SP");
    // The first address added to an empty list becomes the default.
    endereco.flgEnderecoPadrao = m_addresses.isEmpty() ? QStringLiteral("Y") : QStringLiteral("N");
    endereco.codCliente = m_copy.codCliente;
    m_addresses.append({endereco, {}, m_nextAddressId++});
    Q_EMIT changed();
}

void ClienteForm::setAddressField(int index, AddressField field, const QString &value)
{
    if (index < 0 || index >= m_addresses.size())
        return;
    Endereco &endereco = m_addresses[index].endereco;
    switch (field) {
    case AddressField::Logradouro:
        endereco.logradouro = value;
        break;
    case AddressField::Numero:
        // The number is cut to 15 characters; anything longer is dropped without notice.
        endereco.numero = value.left(15);
        break;
    case AddressField::Bairro:
        endereco.bairro = value;
        break;
    case AddressField::Cidade:
        endereco.cidade = value;
        break;
    case AddressField::Uf:
        endereco.uf = value;
        break;
    case AddressField::Complemento:
        endereco.complemento = value;
        break;
    }
    Q_EMIT changed();
}

void ClienteForm::setCep(int index, const QString &text)
{
    if (index < 0 || index >= m_addresses.size())
        return;
    Address &address = m_addresses[index];
    // The masked text is stored on every keystroke; the lookup depends on the digit count.
    // Example: "12345-678" has 8 digits and starts a lookup, "12345-67" has 7 and only resets the
    // state.
    address.endereco.cep = Masks::cep(text);
    const QString digits = Masks::digitsOf(text);
    if (digits.size() == 8) {
        // Loading on, no error, unlocked; changed() is emitted before the lookup so the loading
        // state shows at once.
        address.cep = {true, {}, false};
        Q_EMIT changed();
        // Not awaited; the lookup is tied to the address id rather than the index because rows can
        // be removed before it answers.
        lookUp(address.id, digits);
        return;
    }
    // Any count other than 8 drops the lock and error of an earlier lookup.
    address.cep = {};
    Q_EMIT changed();
}

QCoro::Task<> ClienteForm::lookUp(int addressId, QString digits)
{
    QPointer<ClienteForm> self(this);
    // A lookup that returns nothing without throwing leaves both found and failure empty, so the
    // state ends with no error text.
    std::optional<CepService::Address> found;
    QString failure;
    try {
        found = co_await m_cep.lookup(digits);
    } catch (const ApiError &error) {
        failure = error.message();
    }
    // The address may have been removed, or its code changed, meanwhile.
    const int index = self ? indexOf(addressId) : -1;
    // A destroyed form yields -1, so m_addresses is never read then; for a live form the stored
    // code must still reduce to the same 8 digits.
    if (index < 0 || Masks::digitsOf(m_addresses[index].endereco.cep) != digits)
        co_return;
    Address &address = m_addresses[index];
    if (found) {
        address.endereco.logradouro = found->logradouro;
        address.endereco.bairro = found->bairro;
        address.endereco.cidade = found->localidade;
        address.endereco.uf = found->uf;
        // The found fields overwrite what was typed and the address is locked until
        // unlockAddress().
        address.cep = {false, {}, true};
    } else {
        // Lookup finished, unlocked, with the service's message only if it threw.
        address.cep = {false, failure, false};
    }
    Q_EMIT changed();
}

void ClienteForm::unlockAddress(int index)
{
    if (index < 0 || index >= m_addresses.size())
        return;
    // Only the lock and its error go; the filled fields stay as the lookup left them.
    m_addresses[index].cep.locked = false;
    m_addresses[index].cep.error.clear();
    Q_EMIT changed();
}

void ClienteForm::makeDefaultAddress(int index)
{
    // An out-of-range index leaves no address marked, which settled() handles by marking the
    // first.
    for (qsizetype i = 0; i < m_addresses.size(); ++i)
        m_addresses[i].endereco.flgEnderecoPadrao = i == index ? QStringLiteral("Y") : QStringLiteral("N");
    Q_EMIT changed();
}

void ClienteForm::removeAddress(int index)
{
    if (index < 0 || index >= m_addresses.size())
        return;
    // Removing the default does not move it; settled() marks the first remaining address when none
    // is Y.
    m_addresses.removeAt(index);
    Q_EMIT changed();
}

int ClienteForm::indexOf(int addressId) const
{
    // Linear search giving the current row of an address id, or -1 once that address is gone.
    for (qsizetype i = 0; i < m_addresses.size(); ++i) {
        if (m_addresses[i].id == addressId)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QString> ClienteForm::validate() const
{
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    // Checks run in this order and only the first failure is returned, so the user sees one
    // message at a time.
    if (m_copy.nome.trimmed().isEmpty())
        return tr("Nome é obrigatório");
    const QString mail = m_copy.email.trimmed();
    // Email is optional and checked only when not blank.
    if (!mail.isEmpty() && !email.match(mail).hasMatch())
        return tr("Email inválido");
    if (m_copy.celular.trimmed().isEmpty())
        return tr("Celular é obrigatório");
    // The document is checked only for the chosen person type and only when filled; mask
    // characters are ignored, so "123.456.789-0" has 10 digits and fails.
    if (m_copy.flgTipoCliente == QLatin1String("F") && !m_copy.cpf.trimmed().isEmpty() &&
        Masks::digitsOf(m_copy.cpf).size() != 11)
        return tr("CPF deve ter 11 dígitos");
    if (m_copy.flgTipoCliente == QLatin1String("J") && !m_copy.cnpj.trimmed().isEmpty() &&
        Masks::digitsOf(m_copy.cnpj).size() != 14)
        return tr("CNPJ deve ter 14 dígitos");
    // At least one price table is required, and exactly one must be default, so two links both
    // marked Y fail here.
    if (m_copy.lstTabelacoes.isEmpty())
        return tr("Adicione ao menos uma tabela de preços");
    const auto defaults =
        std::count_if(m_copy.lstTabelacoes.cbegin(), m_copy.lstTabelacoes.cend(),
                      [](const ClienteTabelacao &link) { return link.flgPadrao == QLatin1String("Y"); });
    if (defaults != 1)
        return tr("Exatamente uma tabela de preços deve ser marcada como padrão");
    // Every address needs street, district and city; number, complement and state are not checked.
    for (const Address &address : m_addresses) {
        if (address.endereco.logradouro.trimmed().isEmpty())
            return tr("Logradouro é obrigatório");
        if (address.endereco.bairro.trimmed().isEmpty())
            return tr("Bairro é obrigatório");
        if (address.endereco.cidade.trimmed().isEmpty())
            return tr("Cidade é obrigatória");
    }
    return std::nullopt;
}

Cliente ClienteForm::settled() const
{
    // Starts from the working copy and rebuilds the address list from m_addresses in their current
    // order.
    Cliente cliente = m_copy;
    cliente.lstEnderecos.clear();
    bool hasDefault = false;
    for (const Address &address : m_addresses) {
        cliente.lstEnderecos.append(address.endereco);
        hasDefault |= address.endereco.flgEnderecoPadrao == QLatin1String("Y");
    }
    // When no address is Y the first becomes the default; an empty list stays empty.
    if (!hasDefault) {
        for (qsizetype i = 0; i < cliente.lstEnderecos.size(); ++i)
            cliente.lstEnderecos[i].flgEnderecoPadrao = i == 0 ? QStringLiteral("Y") : QStringLiteral("N");
    }
    return cliente;
}

QCoro::Task<bool> ClienteForm::save()
{
    // Refuses while the record is loading, while a save runs, or after the full record could not
    // be read.
    if (!canSave())
        co_return false;
    // A failed check is shown through error() and nothing is sent.
    if (const std::optional<QString> failure = validate()) {
        m_error = *failure;
        Q_EMIT changed();
        co_return false;
    }
    QPointer<ClienteForm> self(this);
    m_saving = true;
    Q_EMIT changed();
    const Cliente cliente = settled();
    // Only a stored customer with codCliente above zero is updated; anything else is created.
    const bool creating = !isEditing();
    // The editor may close while the customer is on its way; the outcome
    // then goes to the reporter.
    const std::optional<OutcomeReporter> reporter = m_reporter;
    // Reports through the copied reporter, which lives in the coroutine frame and so outlasts the
    // form.
    const auto closed = [&reporter](const QString &text, bool ok) {
        if (reporter)
            ok ? reporter->success(text) : reporter->error(text);
    };
    bool done = false;
    // Only creation can be kept locally; an update still needs the server.
    if (creating && m_clientes.isServerAway()) {
        // The customer at the desk does not wait for the connection.
        try {
            Cliente kept = cliente;
            // A new outbox key is attached to the emitted customer so listeners can match it to
            // the kept create.
            kept.pendingKey = Outbox::newKey();
            m_clientes.keepCliente(cliente, kept.pendingKey);
            m_saving = false;
            Q_EMIT changed();
            Q_EMIT waiting(tr("Cadastro de %1 guardado neste computador: vai ao servidor assim que a conexão "
                              "voltar.")
                               .arg(cliente.nome));
            // saved() carries the kept customer with its pendingKey, and the save returns true
            // though the server has not seen it yet.
            Q_EMIT saved(kept);
            co_return true;
        } catch (const ApiError &error) {
            m_saving = false;
            Q_EMIT changed();
            Q_EMIT failed(error.message());
            co_return false;
        }
    }
    try {
        if (!creating) {
            const int cod = m_original->codCliente;
            co_await m_clientes.updateCliente(cod, cliente);
            if (!self) {
                closed(tr("Cliente atualizado com sucesso"), true);
                co_return true;
            }
            Q_EMIT succeeded(tr("Cliente atualizado com sucesso"));
            // The update already succeeded; the reread only refreshes what saved() emits, so its
            // failure is not reported.
            Cliente fresh = *m_original;
            try {
                fresh = co_await m_clientes.getClienteById(cod);
            } catch (const ApiError &) {
                // The record the editor was opened with stands in.
            }
            // Checked again because the reread is a second await during which the form may be
            // destroyed.
            if (!self)
                co_return true;
            Q_EMIT saved(fresh);
        } else {
            // Each create attempt takes a new outbox key.
            const Cliente created = co_await m_clientes.createCliente(cliente, Outbox::newKey());
            if (!self) {
                closed(tr("Cliente criado com sucesso"), true);
                co_return true;
            }
            Q_EMIT succeeded(tr("Cliente criado com sucesso"));
            Q_EMIT saved(created);
        }
        done = true;
    } catch (const ApiError &error) {
        // done stays true here, so the caller treats the dialog as finished while the outbox
        // carries the create on.
        if (creating && Outbox::leftUnknown(error)) {
            // The create is the outbox's now; typing it again would make it twice.
            const QString message = tr("Cadastro de %1 aguardando confirmação do servidor. Ele será enviado de "
                                       "novo automaticamente; não cadastre o cliente outra vez.")
                                        .arg(cliente.nome);
            if (self)
                Q_EMIT waiting(message);
            else if (reporter)
                reporter->info(message);
            done = true;
        } else {
            // An empty server message is replaced by a generic one.
            const QString message = error.message().isEmpty() ? tr("Erro ao salvar cliente") : error.message();
            if (self)
                Q_EMIT failed(message);
            else
                closed(message, false);
        }
    }
    // Flags are reset only on a live form; a destroyed one has no members to touch.
    if (!self)
        co_return done;
    m_saving = false;
    Q_EMIT changed();
    co_return done;
}
