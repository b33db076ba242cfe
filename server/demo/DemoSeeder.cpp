/*
 * Creates the demo company and its reference data in one transaction: company details, three
 * users, the products, three price tables, and customers with addresses and table links. seed
 * returns at once when the company code already exists. Otherwise it runs the steps in a fixed
 * order, because price tables need product ids and customer links need table ids. Products and
 * customers come from constant arrays. Credits, birth dates, second addresses, address complements
 * and extra tables follow from each customer's position in kCustomers.
 */
#include "demo/DemoSeeder.h"

#include "auth/PageCatalog.h"
#include "demo/CompanyProvisioner.h"
#include "platform/Sql.h"
#include "resources/ClienteChanges.h"

#include <QSqlRecord>
#include <QStringList>

using namespace PageCatalog;

namespace {
// Written to updated_by on products, tables and customers.
const QString kSeeder = QStringLiteral("demo");

struct DemoProduct
{
    const char *name;
    // A price of 0 is stored as NULL. DemoOrderSeeder never picks such a product, and every table
    // price for it is NULL.
    int priceCents; // 0: no standard price
};

// The order matters: seedPriceTables pairs kProducts[i] with the i-th returned id, and the first
// firstCount entries are the ones each table prices.
const DemoProduct kProducts[] = {
    {"Camisa social", 1490},
    {"Camiseta", 990},
    {"Calça social", 1890},
    {"Calça jeans", 1790},
    {"Bermuda", 1290},
    {"Saia", 1590},
    {"Vestido simples", 2990},
    {"Vestido de festa", 8990},
    {"Blazer", 3490},
    {"Terno (2 peças)", 5990},
    {"Paletó", 3290},
    {"Gravata", 1190},
    {"Casaco de lã", 4590},
    {"Jaqueta de couro", 12900},
    {"Sobretudo", 6990},
    {"Moletom", 1990},
    {"Pijama", 1690},
    {"Roupão", 2490},
    {"Edredom casal", 5490},
    {"Edredom solteiro", 4290},
    {"Cobertor", 3990},
    {"Lençol", 1290},
    {"Fronha", 590},
    {"Toalha de banho", 990},
    {"Toalha de mesa", 1990},
    {"Cortina (m²)", 2290},
    {"Tapete (m²)", 3590},
    {"Tênis", 3990},
    {"Bicho de pelúcia", 2990},
    {"Vestido de noiva", 0},
};

struct DemoCustomer
{
    const char *name;
    const char *celular;
    const char *document;
    const char *cep;
    const char *numero;
};

// A 14-digit document marks a firm and any other length a person. Each cep should be one that
// addressFor knows. The entry at index 23 is inserted inactive, so positions in this array affect
// the seeded data.
const DemoCustomer kCustomers[] = {
    {"Ana Paula Ribeiro", "(11) 98765-4321", "39053344705", "01310100", "1000"},
    {"Bruno Carvalho", "(11) 97654-3210", "52998224725", "01001000", "12"},
    {"Carla Mendes", "(11) 96543-2109", "11144477735", "04538133", "3477"},
    {"Daniel Souza", "(21) 99876-5432", "86288366757", "22021001", "1702"},
    {"Lavanderia Bela Vista Ltda", "(11) 3251-1000", "11222333000181", "01310100", "2000"},
    {"Eduarda Lima", "(21) 98765-1234", "47120206072", "20010000", "45"},
    {"Felipe Araújo", "(61) 99123-4567", "74682489070", "70150900", "S/N"},
    {"Gabriela Rocha", "(11) 95432-1098", "15350946056", "01153000", "310"},
    {"Henrique Alves", "(11) 94321-0987", "93541134780", "01310100", "1578"},
    {"Hotel Copacabana Mar S.A.", "(21) 2548-7000", "45997418000153", "22021001", "1800"},
    {"Isabela Martins", "(11) 93210-9876", "28625587887", "04538133", "1200"},
    {"João Pedro Nunes", "(21) 97654-9876", "71428793860", "20010000", "99"},
    {"Karina Duarte", "(11) 92109-8765", "35024873001", "01001000", "50"},
    {"Lucas Ferreira", "(11) 91098-7654", "60487152095", "01153000", "88"},
    {"Restaurante Sabor da Sé ME", "(11) 3105-2200", "27865757000102", "01001000", "77"},
    {"Mariana Costa", "(61) 98888-7777", "08517633021", "70150900", "S/N"},
    {"Natália Barros", "(11) 98111-2233", "19119119100", "01310100", "900"},
    {"Otávio Pires", "(21) 98222-3344", "02466985045", "22021001", "2050"},
    {"Paula Teixeira", "(11) 98333-4455", "56317524000", "04538133", "2500"},
    {"Clínica Sorriso Paulista Ltda", "(11) 3333-4444", "60746948000112", "01310100", "1842"},
    {"Rafael Gomes", "(11) 98444-5566", "87654321006", "01153000", "150"},
    {"Sabrina Moura", "(21) 98555-6677", "31888713005", "20010000", "210"},
    {"Tiago Ramos", "(11) 98666-7788", "42276451096", "01001000", "5"},
    {"Vanessa Queiroz", "(11) 98777-8899", "77352150070", "04538133", "800"},
};

struct DemoAddress
{
    const char *logradouro;
    const char *bairro;
    const char *cidade;
    const char *uf;
};

// Any unknown cep falls back to the last address, so a customer always gets a full address row.
DemoAddress addressFor(const QString &cep)
{
    if (cep == u"01310100")
        return {"Avenida Paulista", "Bela Vista", "São Paulo", "SP"};
    if (cep == u"01001000")
        return {"Praça da Sé", "Sé", "São Paulo", "SP"};
    if (cep == u"04538133")
        return {"Avenida Brigadeiro Faria Lima", "Itaim Bibi", "São Paulo", "SP"};
    if (cep == u"22021001")
        return {"Avenida Atlântica", "Copacabana", "Rio de Janeiro", "RJ"};
    if (cep == u"20010000")
        return {"Rua Primeiro de Março", "Centro", "Rio de Janeiro", "RJ"};
    if (cep == u"70150900")
        return {"Praça dos Três Poderes", "Zona Cívico-Administrativa", "Brasília", "DF"};
    return {"Rua Vitorino Carmilo", "Barra Funda", "São Paulo", "SP"};
}
} // namespace

DemoSeeder::DemoSeeder(QSqlDatabase &db, const PasswordHasher &hasher, DemoPasswords passwords)
    : m_db(db)
    , m_hasher(hasher)
    , m_passwords(std::move(passwords))
{
}

bool DemoSeeder::seed()
{
    CompanyProvisioner provisioner(m_db, m_hasher);
    // The existence check runs inside the transaction, together with the inserts it guards.
    Sql::Transaction transaction(m_db);
    // Returns before commit, so nothing is written for an existing company.
    if (provisioner.findCompany(kCompanyCode))
        return false;
    const qint64 companyId =
        provisioner.createCompany(kCompanyCode, QStringLiteral("SpinWell Lavanderia Demonstração"));
    // A separate update, because createCompany fills only the code and the name.
    Sql::exec(m_db,
              QStringLiteral("UPDATE empresas SET cnpj = ?, endereco = ?, cidade = ?, uf = ?, telefone = ?, "
                             "email = ? WHERE cod_empresa = ?"),
              {QStringLiteral("12.345.678/0001-95"), QStringLiteral("Avenida Paulista, 1000 - Bela Vista"),
               QStringLiteral("São Paulo"), QStringLiteral("SP"), QStringLiteral("(11) 3000-1000"),
               QStringLiteral("contato@spinwell.example"), companyId});
    // Users go first; products must come before the tables that price them, and tables before the
    // customers linked to them.
    seedUsers(companyId);
    const QList<qint64> products = seedProducts(companyId);
    const QList<qint64> tables = seedPriceTables(companyId, products);
    seedCustomers(companyId, tables);
    transaction.commit();
    return true;
}

void DemoSeeder::seedUsers(qint64 companyId)
{
    CompanyProvisioner provisioner(m_db, m_hasher);
    // The admin gets fullRights, which means "E" on every page; the two other users get "N" on
    // pages not listed.
    provisioner.createUser(companyId, {QStringLiteral("admin"), QStringLiteral("Administrador Demo"),
                                       QStringLiteral("admin@spinwell.example"), m_passwords.admin,
                                       CompanyProvisioner::fullRights()});
    // The counter takes customers, orders and payments and looks at the catalogue.
    provisioner.createUser(companyId, {QStringLiteral("balcao"),
                                       QStringLiteral("Atendente do Balcão"),
                                       QStringLiteral("balcao@spinwell.example"),
                                       m_passwords.balcao,
                                       {{kDashboard, QStringLiteral("Q")},
                                        {kClientes, QStringLiteral("E")},
                                        {kNovoPedido, QStringLiteral("E")},
                                        {kPedidos, QStringLiteral("E")},
                                        {kPagamentos, QStringLiteral("E")},
                                        {kProdutos, QStringLiteral("Q")},
                                        {kTabelasPreco, QStringLiteral("Q")},
                                        {kConferencia, QStringLiteral("Q")}}});
    // The workshop moves pieces through production and checks them out.
    provisioner.createUser(companyId, {QStringLiteral("oficina"),
                                       QStringLiteral("Equipe da Oficina"),
                                       QStringLiteral("oficina@spinwell.example"),
                                       m_passwords.oficina,
                                       {{kDashboard, QStringLiteral("Q")},
                                        {kPainelProducao, QStringLiteral("E")},
                                        {kConferencia, QStringLiteral("E")},
                                        {kPedidos, QStringLiteral("Q")}}});
}

QList<qint64> DemoSeeder::seedProducts(qint64 companyId)
{
    QList<qint64> ids;
    for (const DemoProduct &product : kProducts) {
        // Ids are appended in kProducts order, which seedPriceTables relies on.
        QSqlQuery insert = Sql::exec(
            m_db,
            QStringLiteral(
                "INSERT INTO produtos (cod_empresa, des_produto, preco_padrao, created_at, updated_by)"
                " VALUES (?, ?, ?, ?, ?) RETURNING cod_produto"),
            {companyId, QString::fromUtf8(product.name),
             product.priceCents > 0 ? QVariant(product.priceCents) : QVariant(), Sql::now(), kSeeder});
        ids << Sql::insertedId(insert);
    }
    return ids;
}

QList<qint64> DemoSeeder::seedPriceTables(qint64 companyId, const QList<qint64> &products)
{
    // One price table: its per-kg price, its flg_tipo, what percent of the standard price it
    // charges, and how many leading products it prices.
    struct Table
    {
        QString name;
        int perKgCents;
        QString type;
        QString note;
        int percent;    // of the standard price
        int firstCount; // how many products the table prices
    };
    const QList<Table> tables{
        {QStringLiteral("Tabela Padrão"), 1890, QStringLiteral("A"), QStringLiteral("Preços de balcão"), 100,
         30},
        {QStringLiteral("Tabela Empresarial"), 1550, QStringLiteral("A"),
         QStringLiteral("Clientes com contrato"), 90, 20},
        {QStringLiteral("Plano Crédito Mensal"), 1200, QStringLiteral("C"),
         QStringLiteral("Pacote pago antecipadamente"), 80, 10},
    };
    QList<qint64> ids;
    for (const Table &table : tables) {
        QSqlQuery insert = Sql::exec(
            m_db,
            QStringLiteral(
                "INSERT INTO tabelacoes (cod_empresa, des_tabelacao, preco_total_kg, flg_tipo, observacao,"
                " created_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING cod_tabelacao"),
            {companyId, table.name, table.perKgCents, table.type, table.note, Sql::now(), kSeeder});
        const qint64 tableId = Sql::insertedId(insert);
        ids << tableId;
        // Bounded by products.size() as well, so a table with a larger firstCount never reads past
        // the returned ids.
        for (int i = 0; i < table.firstCount && i < products.size(); ++i) {
            const int standard = kProducts[i].priceCents;
            // Integer arithmetic, rounded half up, so prices stay exact cents.
            const QVariant price =
                standard > 0 ? QVariant((standard * table.percent + 50) / 100) : QVariant();
            Sql::exec(
                m_db,
                QStringLiteral(
                    "INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco) VALUES (?, ?, ?)"),
                {tableId, products.at(i), price});
        }
    }
    return ids;
}

void DemoSeeder::seedCustomers(qint64 companyId, const QList<qint64> &tables)
{
    // Older schemas are seeded too, to try their upgrade, which numbers the
    // customers it finds there.
    const bool numbered = m_db.record(QStringLiteral("clientes")).contains(QStringLiteral("versao"));
    ClienteChanges changes(m_db, companyId);
    int index = 0;
    for (const DemoCustomer &customer : kCustomers) {
        const QString document = QString::fromLatin1(customer.document);
        // Firms store the document in cnpj with type "J" and no birth date; people store it in cpf
        // with type "F".
        const bool firm = document.size() == 14;
        const QString name = QString::fromUtf8(customer.name);
        // The e-mail is the lower-cased first word of the name, so two customers sharing a first
        // word get the same address.
        QString email = name.section(u' ', 0, 0).toLower() + QStringLiteral("@cliente.example");
        QSqlQuery insert = Sql::exec(
            m_db,
            QStringLiteral(
                "INSERT INTO clientes (cod_empresa, nome, celular, email, cpf, cnpj, flg_tipo_cliente,"
                " creditos, dta_nascimento, is_active, created_at, updated_by%1)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2) RETURNING cod_cliente")
                .arg(numbered ? QStringLiteral(", versao") : QString(),
                     numbered ? QStringLiteral(", ?") : QString()),
            QVariantList{companyId, name, QString::fromLatin1(customer.celular), email,
                         firm ? QString() : document, firm ? document : QString(),
                         firm ? QStringLiteral("J") : QStringLiteral("F"), (index % 4 == 0) ? 5000 : 0,
                         firm ? QString()
                              : QStringLiteral("19%1-0%2-1%3").arg(70 + index).arg(1 + index % 9).arg(index % 10),
                         index == 23 ? QStringLiteral("N") : QStringLiteral("Y"), Sql::now(), kSeeder} +
                (numbered ? QVariantList{changes.reserve()} : QVariantList{}));
        const qint64 customerId = Sql::insertedId(insert);

        const QString cep = QString::fromLatin1(customer.cep);
        const DemoAddress address = addressFor(cep);
        Sql::exec(m_db,
                  QStringLiteral("INSERT INTO enderecos (cod_cliente, logradouro, numero, bairro, cidade, "
                                 "uf, cep, complemento,"
                                 " flg_endereco_padrao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Y')"),
                  {customerId, QString::fromUtf8(address.logradouro), QString::fromLatin1(customer.numero),
                   QString::fromUtf8(address.bairro), QString::fromUtf8(address.cidade),
                   QString::fromLatin1(address.uf), cep,
                   index % 3 == 0 ? QStringLiteral("Apto 12") : QString()});
        // Customers 1, 6, 11 and so on also get a second, non-default address.
        if (index % 5 == 1) {
            Sql::exec(m_db,
                      QStringLiteral("INSERT INTO enderecos (cod_cliente, logradouro, numero, bairro, "
                                     "cidade, uf, cep, flg_endereco_padrao)"
                                     " VALUES (?, 'Rua Vitorino Carmilo', '420', 'Barra Funda', 'São Paulo', "
                                     "'SP', '01153000', 'N')"),
                      {customerId});
        }

        // Firms get the business table as default; some people hold a credit plan.
        const qint64 defaultTable = firm ? tables.at(1) : tables.at(0);
        Sql::exec(
            m_db,
            QStringLiteral(
                "INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao) VALUES (?, ?, 'Y')"),
            {customerId, defaultTable});
        // Firms also get the standard table as a non-default link. People at indexes 0, 8, 12 and
        // so on get the credit plan. Index 4 is a firm, so it gets the standard table.
        // tables.at(2) needs all three tables.
        if (firm || index % 4 == 0) {
            Sql::exec(m_db,
                      QStringLiteral("INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, "
                                     "flg_padrao) VALUES (?, ?, 'N')"),
                      {customerId, firm ? tables.at(0) : tables.at(2)});
        }
        ++index;
    }
}
