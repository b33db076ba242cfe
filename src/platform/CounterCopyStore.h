#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The counter's copy of what order taking reads (customers, products, price
// tables) in the SQLite file the outbox keeps for the same company and user,
// in tables of its own. Records are kept as the JSON text they came in; the
// customer columns beside them are what a search reads.
class CounterCopyStore
{
public:
    // What a customer search reads, without the record.
    struct ClienteRow
    {
        int cod = 0;
        QString nome;
        QString chave; // the name as searched and ordered
        QString cpf;
        QString cnpj;
        QString telefones; // the phones' digits, one space between them
        bool ativo = true;
    };
    struct ClienteEntry
    {
        ClienteRow row;
        QByteArray registro;
    };
    struct Record
    {
        int cod = 0;
        QByteArray registro;
    };

    // Opens or creates the file (":memory:" keeps nothing); isOpen() tells
    // whether it could.
    explicit CounterCopyStore(const QString &file);
    ~CounterCopyStore();
    CounterCopyStore(const CounterCopyStore &) = delete;
    CounterCopyStore &operator=(const CounterCopyStore &) = delete;

    bool isOpen() const { return m_open; }

    // Every customer, in the order of its chave.
    QList<ClienteRow> clienteRows() const;
    std::optional<QByteArray> clienteRecord(int cod) const;
    // Puts in and takes out customers and, when given, moves the change
    // cursor with them: all of it or nothing.
    bool updateClientes(const QList<ClienteEntry> &entries, const QList<int> &removed,
                        std::optional<qint64> versao = std::nullopt);
    // Every customer replaced by these, the cursor set: all of it or nothing.
    bool replaceClientes(const QList<ClienteEntry> &entries, qint64 versao);
    // The last change of the server's customers the copy holds; 0 for none.
    qint64 clientesVersao() const;

    QList<Record> produtos() const;
    QList<Record> tabelas() const;
    // Both sets replaced whole together.
    bool replaceCatalogo(const QList<Record> &produtos, const QList<Record> &tabelas);

    // When the copy was last read whole from the server (UTC), invalid when never.
    QDateTime refreshedAt() const;
    bool setRefreshedAt(const QDateTime &when);

private:
    std::optional<QString> state(const QString &key) const;
    bool setState(const QString &key, const QString &value);
    QList<Record> records(const QString &table) const;
    bool inTransaction(const std::function<bool()> &work);

    QString m_connection;
    bool m_open = false;
};
