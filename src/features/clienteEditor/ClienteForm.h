#pragma once

#include "components/OutcomeReporter.h"
#include "services/Cliente.h"
#include "services/ItemFiltro.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class CepService;
class ClienteService;
class TabelaPrecoService;

// The customer editor without its widgets: the working copy of the customer,
// the two steps, the price-table links, the addresses with their postal-code
// lookups, the checks and the save.
class ClienteForm final : public QObject
{
    Q_OBJECT

public:
    struct CepState
    {
        bool loading = false;
        QString error;
        bool locked = false;
    };

    struct Address
    {
        Endereco endereco; // cep masked
        CepState cep;
        int id = 0; // follows the address when others are removed
    };

    enum class Field
    {
        Nome,
        Cpf,
        Cnpj,
        DtaNascimento,
        Telefone,
        Celular,
        Email,
        Creditos
    };
    enum class AddressField
    {
        Logradouro,
        Numero,
        Bairro,
        Cidade,
        Uf,
        Complemento
    };

    static const QStringList &states();

    ClienteForm(ClienteService &clientes, TabelaPrecoService &tabelas, CepService &cep,
                QObject *parent = nullptr);
    // Where a save's outcome goes when the form is gone by the time the server answers.
    void setReporter(OutcomeReporter reporter) { m_reporter = std::move(reporter); }

    // Fills the form as the dialog opens; reads the whole record and the
    // linkable tables.
    QCoro::Task<> open(std::optional<Cliente> cliente, int initialStep = 1, QString prefillNome = {});

    bool isEditing() const { return m_original.has_value() && m_original->codCliente > 0; }
    bool isLoadingRecord() const { return m_loadingRecord; }
    bool isSaving() const { return m_saving; }
    // Set when reading the whole customer failed. Saving then stays blocked:
    // the list row the editor opened with lacks the addresses, and saving it
    // would erase them on the server.
    const QString &recordError() const { return m_recordError; }
    bool canSave() const { return !m_loadingRecord && !m_saving && m_recordError.isEmpty(); }
    // Reads the whole customer again after a failed read.
    QCoro::Task<> reloadRecord();
    int step() const { return m_step; }
    void setStep(int step);
    const QString &error() const { return m_error; }
    const Cliente &cliente() const { return m_copy; }
    const QList<Address> &addresses() const { return m_addresses; }

    void setTipo(const QString &flgTipoCliente);
    // Documents and phones are stored masked as typed.
    void setField(Field field, const QString &value);

    bool tablesLoading() const { return m_tablesLoading; }
    QList<ItemFiltro> linkableTables() const;
    void linkTable(const ItemFiltro &table);
    void makeDefaultTable(int index);
    bool canRemoveTable(int index) const;
    void removeTable(int index);

    void addAddress();
    void setAddressField(int index, AddressField field, const QString &value);
    // Stores the masked text; with 8 digits it looks the address up.
    void setCep(int index, const QString &text);
    void unlockAddress(int index);
    void makeDefaultAddress(int index);
    void removeAddress(int index);

    // The first check that fails, or nothing.
    std::optional<QString> validate() const;
    // The customer as it is sent: addresses with exactly one default.
    Cliente settled() const;
    // True when saved (the dialog then closes); a check failure fills error().
    QCoro::Task<bool> save();

Q_SIGNALS:
    void changed();
    void succeeded(const QString &message);
    void failed(const QString &message);
    // A new customer's create got no answer: it waits in the outbox, whose
    // listener tells its outcome.
    void waiting(const QString &message);
    void saved(const Cliente &cliente);

private:
    void fill(const Cliente &cliente);
    void edited();
    int indexOf(int addressId) const;
    QCoro::Task<> lookUp(int addressId, QString digits);
    QCoro::Task<> loadTables();
    QCoro::Task<> loadRecord(int codCliente);

    ClienteService &m_clientes;
    TabelaPrecoService &m_tabelas;
    CepService &m_cep;
    std::optional<Cliente> m_original;
    Cliente m_copy; // addresses live in m_addresses
    QList<Address> m_addresses;
    QList<ItemFiltro> m_tables;
    bool m_tablesLoading = false;
    bool m_loadingRecord = false;
    bool m_saving = false;
    int m_step = 1;
    int m_nextAddressId = 1;
    QString m_error;
    QString m_recordError;
    std::optional<OutcomeReporter> m_reporter;
};
