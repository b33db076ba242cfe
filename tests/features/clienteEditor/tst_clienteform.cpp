/*
 * Tests the customer editor form against one reference server started for the whole test case,
 * with fresh services and a fresh form built before each test. Each test opens the form through
 * open(), which waits until the price tables and any customer record have loaded. It then drives
 * the form through field setters and reads the results back through validate(), cliente(),
 * addresses() and the form's signals. fillValid() gives most tests a customer that passes every
 * check, so that one changed field decides the outcome. Saving goes through save(), which waits
 * for the form's task and counts a failed or empty outcome as not saved.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "features/clienteEditor/ClienteForm.h"
#include "services/CepService.h"
#include "services/ClienteService.h"
#include "services/TabelaPrecoService.h"

#include <QSignalSpy>
#include <QTest>

using Field = ClienteForm::Field;
using AddressField = ClienteForm::AddressField;

// The customer editor's rules, against the reference server (which also
// answers postal codes).
class TestClienteForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starts the server once; tests later in the run see records saved by earlier tests.
    void initTestCase();
    void init();
    void cleanup();
    void checksInOrder_data();
    void checksInOrder();
    void priceTableLinks();
    void postalCodeLookupFollowsItsAddress();
    void createThenEditKeepsTheCreditAndSettlesTheDefaultAddress();
    void prefillAndInitialStep();
    void failedFullReadBlocksSavingUntilARetryReads();

private:
    void fillValid();
    bool open(std::optional<Cliente> cliente = std::nullopt, int step = 1, const QString &prefill = {});
    bool save();

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<ClienteService> m_clientes;
    std::unique_ptr<TabelaPrecoService> m_tabelas;
    std::unique_ptr<HttpTransport> m_cepTransport;
    std::unique_ptr<CepService> m_cep;
    std::unique_ptr<ClienteForm> m_form;
};

void TestClienteForm::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Each test signs in again as "balcao" and builds its services on that session. The postal-code
// service gets its own transport with a fresh cookie jar, pointed at the same server.
void TestClienteForm::init()
{
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("balcao"),
                                  ReferenceServer::balcaoPassword));
    m_clientes = std::make_unique<ClienteService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    m_tabelas = std::make_unique<TabelaPrecoService>(m_api->http, m_api->config, m_api->cache);
    m_cepTransport = std::make_unique<HttpTransport>(new QNetworkCookieJar, 10000);
    m_cep = std::make_unique<CepService>(*m_cepTransport, m_server->baseUrl());
    m_form = std::make_unique<ClienteForm>(*m_clientes, *m_tabelas, *m_cep);
}

// The form is destroyed first because it was built on the services. The next init() replaces those
// services, and the form must not outlive them.
void TestClienteForm::cleanup()
{
    m_form.reset();
}

// Returns false if the tables or the record are still loading after 10 seconds. The callers wrap
// it in QVERIFY, so a slow load fails the test there.
bool TestClienteForm::open(std::optional<Cliente> cliente, int step, const QString &prefill)
{
    m_form->open(std::move(cliente), step, prefill);
    return QTest::qWaitFor([this] { return !m_form->tablesLoading() && !m_form->isLoadingRecord(); }, 10000);
}

// A failed or empty outcome counts as false, so a refused save and a save that never produced a
// value read the same.
bool TestClienteForm::save()
{
    return TaskOutcomes::await(m_form->save()).value.value_or(false);
}

// The smallest customer that passes validation: a name, a mobile number and one price table. It
// assumes the server offers at least one linkable table.
void TestClienteForm::fillValid()
{
    m_form->setField(Field::Nome, QStringLiteral("José Lavadeiro"));
    m_form->setField(Field::Celular, QStringLiteral("11912345678"));
    m_form->linkTable(m_form->linkableTables().first());
}

// Each row sets one field on an otherwise valid customer, with a person ("F") or a firm ("J") as
// the type. An empty message means the form must pass. The field is stored as an int, so the
// column needs no metatype for Field.
void TestClienteForm::checksInOrder_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, const char *tipo, Field field, const char *value,
                        const char *message) {
        QTest::newRow(name) << QString::fromUtf8(tipo) << static_cast<int>(field) << QString::fromUtf8(value)
                            << QString::fromUtf8(message);
    };
    row("blank name", "F", Field::Nome, "   ", "Nome é obrigatório");
    row("e-mail without a point", "F", Field::Email, "ana@lavanderia", "Email inválido");
    row("e-mail with a blank", "F", Field::Email, "ana maria@x.com", "Email inválido");
    row("empty e-mail passes", "F", Field::Email, "", "");
    row("blank mobile", "F", Field::Celular, "", "Celular é obrigatório");
    row("cpf of 10 digits", "F", Field::Cpf, "5299822472", "CPF deve ter 11 dígitos");
    row("empty cnpj of a firm passes", "J", Field::Cnpj, "", "");
    row("cnpj of 13 digits", "J", Field::Cnpj, "1122233300018", "CNPJ deve ter 14 dígitos");
    row("a person's cnpj is not checked", "F", Field::Cnpj, "123", "");
}

// validate() returns the first failing message, or nothing when every check passes.
void TestClienteForm::checksInOrder()
{
    QFETCH(QString, tipo);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QVERIFY(open());
    fillValid();
    m_form->setTipo(tipo);
    m_form->setField(static_cast<Field>(field), value);
    QCOMPARE(m_form->validate().value_or(QString()), message);

    // Rows expected to pass stop here, since there is no banner to check.
    if (message.isEmpty())
        return;
    // save() refuses without contacting the server and shows the same message that validate()
    // gave.
    QVERIFY(!save());
    QCOMPARE(m_form->error(), message);
    // Any change of a field clears the banner.
    m_form->setField(Field::Email, QString());
    QVERIFY(m_form->error().isEmpty());
}

// fillValid() has already linked one table, so linking the first of the remaining ones makes two.
// A linked table leaves the linkable list, and the first linked table is the default ("Y").
void TestClienteForm::priceTableLinks()
{
    QVERIFY(open());
    fillValid();
    QCOMPARE(m_form->validate(), std::nullopt);
    const qsizetype available = m_form->linkableTables().size();
    m_form->linkTable(m_form->linkableTables().first());
    QCOMPARE(m_form->cliente().lstTabelacoes.size(), 2);
    QCOMPARE(m_form->linkableTables().size(), available - 1);
    QCOMPARE(m_form->cliente().lstTabelacoes[0].flgPadrao, QStringLiteral("Y"));

    // The default cannot go while another table is linked.
    QVERIFY(!m_form->canRemoveTable(0));
    // Removing the default is ignored while another table is linked, so the count stays at 2.
    m_form->removeTable(0);
    QCOMPARE(m_form->cliente().lstTabelacoes.size(), 2);
    // Once the second table is the default, the first one can go, and it returns to the linkable
    // list.
    m_form->makeDefaultTable(1);
    QVERIFY(m_form->canRemoveTable(0));
    m_form->removeTable(0);
    QCOMPARE(m_form->cliente().lstTabelacoes.size(), 1);
    QCOMPARE(m_form->linkableTables().size(), available);

    // Removing the last table is allowed, but it leaves the form invalid.
    m_form->removeTable(0);
    QCOMPARE(m_form->validate(), QStringLiteral("Adicione ao menos uma tabela de preços"));
}

// Opens at step 2 with two addresses and starts a lookup for the second one. The first address is
// then removed, which shifts the second to index 0. The answer must still land in that address:
// the code "01310100" comes back formatted as "01310-100", with the street and state filled in and
// the address locked.
void TestClienteForm::postalCodeLookupFollowsItsAddress()
{
    QVERIFY(open(std::nullopt, 2));
    m_form->addAddress();
    m_form->addAddress();
    m_form->setCep(1, QStringLiteral("01310100"));
    QVERIFY(m_form->addresses()[1].cep.loading);
    // The first address goes while the lookup of the second runs.
    m_form->removeAddress(0);
    QTRY_VERIFY(!m_form->addresses()[0].cep.loading);
    const ClienteForm::Address filled = m_form->addresses()[0];
    QCOMPARE(filled.endereco.cep, QStringLiteral("01310-100"));
    QVERIFY(filled.cep.locked);
    QVERIFY(filled.endereco.logradouro.contains(QLatin1String("Paulista")));
    QCOMPARE(filled.endereco.uf, QStringLiteral("SP"));

    // Unlocking lets the user edit an address that a lookup filled.
    m_form->unlockAddress(0);
    QVERIFY(!m_form->addresses()[0].cep.locked);

    // An unknown code leaves the address unlocked and shows an error. Editing the code again
    // clears the error; "99999-99" has only seven digits.
    m_form->setCep(0, QStringLiteral("99999-999"));
    QTRY_VERIFY(!m_form->addresses()[0].cep.loading);
    QCOMPARE(m_form->addresses()[0].cep.error,
             QStringLiteral("CEP não encontrado. Preencha o endereço manualmente."));
    QVERIFY(!m_form->addresses()[0].cep.locked);
    m_form->setCep(0, QStringLiteral("99999-99"));
    QVERIFY(m_form->addresses()[0].cep.error.isEmpty());
}

// Creates a customer, then edits it. "12,345" is read as 12.345 and rounded half up to 12.35,
// which is 1235 cents. validate() reports that the second address has no city before save()
// succeeds. The saved and succeeded signals carry the new customer and the success message.
void TestClienteForm::createThenEditKeepsTheCreditAndSettlesTheDefaultAddress()
{
    QVERIFY(open());
    QSignalSpy saved(m_form.get(), &ClienteForm::saved);
    QSignalSpy succeeded(m_form.get(), &ClienteForm::succeeded);
    fillValid();
    m_form->setField(Field::Cpf, QStringLiteral("52998224725"));
    m_form->setField(Field::Creditos, QStringLiteral("12,345"));
    QCOMPARE(m_form->cliente().creditos, Money::fromCents(1235));
    m_form->addAddress();
    m_form->setAddressField(0, AddressField::Logradouro, QStringLiteral("Rua A"));
    m_form->setAddressField(0, AddressField::Bairro, QStringLiteral("Centro"));
    m_form->setAddressField(0, AddressField::Cidade, QStringLiteral("Santos"));
    m_form->addAddress();
    m_form->setAddressField(1, AddressField::Logradouro, QStringLiteral("Rua B"));
    m_form->setAddressField(1, AddressField::Bairro, QStringLiteral("Gonzaga"));
    QCOMPARE(m_form->validate(), QStringLiteral("Cidade é obrigatória"));
    m_form->setAddressField(1, AddressField::Cidade, QStringLiteral("Santos"));
    QVERIFY(save());
    QCOMPARE(succeeded.first().first().toString(), QStringLiteral("Cliente criado com sucesso"));
    const Cliente created = saved.first().first().value<Cliente>();
    QCOMPARE(created.creditos, Money::fromCents(1235));

    // Edit: the default address is removed, the first remaining becomes default.
    saved.clear();
    // Opening with a stored customer switches the form to editing and shows the CPF masked.
    QVERIFY(open(created));
    QVERIFY(m_form->isEditing());
    QCOMPARE(m_form->cliente().cpf, QStringLiteral("529.982.247-25"));
    QCOMPARE(m_form->addresses().size(), 2);
    m_form->removeAddress(0);
    QVERIFY(save());
    const Cliente edited = saved.first().first().value<Cliente>();
    QCOMPARE(edited.lstEnderecos.size(), 1);
    QCOMPARE(edited.lstEnderecos[0].logradouro, QStringLiteral("Rua B"));
    QCOMPARE(edited.lstEnderecos[0].flgEnderecoPadrao, QStringLiteral("Y"));
    QCOMPARE(edited.creditos, Money::fromCents(1235));
}

// The prefill text becomes the customer name, and the form starts at the given step as a new
// customer.
void TestClienteForm::prefillAndInitialStep()
{
    QVERIFY(open(std::nullopt, 2, QStringLiteral("Cliente do balcão")));
    QCOMPARE(m_form->cliente().nome, QStringLiteral("Cliente do balcão"));
    QCOMPARE(m_form->step(), 2);
    QVERIFY(!m_form->isEditing());
}

// Code 999999 fails the full read on opening. The form shows the error and emits failed once.
// Saving is blocked and emits nothing further.
void TestClienteForm::failedFullReadBlocksSavingUntilARetryReads()
{
    // A list row without addresses, for a customer the server does not have:
    // saving it would send an empty address list over the stored ones.
    Cliente row;
    row.codCliente = 999999;
    row.nome = QStringLiteral("Sem Leitura");
    row.celular = QStringLiteral("(11) 91234-5678");
    QSignalSpy failed(m_form.get(), &ClienteForm::failed);
    QVERIFY(open(row));
    QCOMPARE(m_form->recordError(), QStringLiteral("Erro ao carregar dados do cliente"));
    QCOMPARE(failed.size(), 1);
    QVERIFY(!m_form->canSave());
    QVERIFY(!save());
    QCOMPARE(failed.size(), 1); // nothing was sent

    // A retry reads again; a customer the server has then fills the form.
    const auto page = TaskOutcomes::await(m_clientes->getAllClientes(ListQuery{1, 1, {}, {}, {}}));
    QVERIFY(page.value && !page.value->items.isEmpty());
    const Cliente stored =
        *TaskOutcomes::await(m_clientes->getClienteById(page.value->items.first().codCliente)).value;
    QVERIFY(open(stored));
    QVERIFY(m_form->canSave());
    // reloadRecord() sets the loading state at once, and saving stays blocked until the read ends.
    m_form->reloadRecord();
    QVERIFY(m_form->isLoadingRecord());
    QVERIFY(!m_form->canSave());
    QTRY_VERIFY(!m_form->isLoadingRecord());
    QVERIFY(m_form->recordError().isEmpty());
    QCOMPARE(m_form->addresses().size(), stored.lstEnderecos.size());
}

QTEST_GUILESS_MAIN(TestClienteForm)
#include "tst_clienteform.moc"
