#pragma once

#include "services/Cliente.h"
#include "services/ClienteSearchIndex.h"
#include "services/ItemFiltro.h"
#include "services/LocalCatalog.h"
#include "services/Produto.h"
#include "services/Tabelacao.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ApiConfig;
class CounterCopyStore;
class HttpClient;

// What order taking reads, copied to this machine for the signed-in company
// and user so that the counter goes on taking orders while the server cannot
// be reached: every customer with its addresses and price tables, the
// products and the price tables with their prices. The copy is read from the
// server by refresh() and answers the order entry's questions as the server
// would, from a SQLite file and an index in memory.
class CounterCopy : public QObject, public LocalCatalog
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    CounterCopy(HttpClient &http, const ApiConfig &config, Clock clock = &QDateTime::currentDateTimeUtc,
                QObject *parent = nullptr);
    ~CounterCopy() override;

    // Opens the user's copy in the file (the outbox's, in tables of its own;
    // ":memory:" keeps it only while open) and loads its index. False when
    // the file cannot be opened; the copy is then closed and answers nothing.
    bool open(const QString &file);
    // At sign-out: nothing is answered any more, and the answers of a
    // refresh still under way are dropped.
    void close();
    bool isOpen() const { return m_store != nullptr; }

    // The active customers matching a name fragment (capitals and accents
    // ignored) or the digits of a document or phone, by name, as the
    // customer picker's option rows.
    QList<ItemFiltro> searchClientes(const QString &text, int limit = 30) const override;
    // The customer with its addresses and price tables, active or not.
    std::optional<Cliente> cliente(int codCliente) const override;
    // The price table with its products' prices.
    std::optional<Tabelacao> tabela(int codTabelacao) const override;
    std::optional<Produto> produto(int codProduto) const override;
    // The first 50 products, by description, whose description holds the text.
    QList<Produto> searchProdutos(const QString &text) const override;

    // When the copy was last read whole from the server; invalid when never.
    QDateTime refreshedAt() const override;
    // Reads the server into the copy: products and price tables whole, the
    // customers changed since the last refresh (all of them, when the server
    // has no change feed). Each set changes whole or not at all. Without a
    // connection it ends quietly, the copy as it was; another failure ends
    // it with its ApiError. One at a time: a call while one runs returns at
    // once, the running one signals refreshed() when done.
    QCoro::Task<> refresh();
    // A customer just created or saved on this counter, in the copy at once.
    void keep(const Cliente &cliente);

Q_SIGNALS:
    // A refresh ended with the copy up to date.
    void refreshed();

private:
    struct Run;
    struct Entries;
    // Each step yields false when a write to the file failed.
    QCoro::Task<bool> refreshCatalogo(Run run);
    QCoro::Task<bool> refreshClientes(Run run);
    QCoro::Task<bool> readAllClientes(Run run);
    static bool isCurrent(const Run &run);
    void loadIndex();
    void loadCatalogo();
    // The records put in (and the removed taken out) of the customers; with
    // whole, they replace every customer.
    bool applyClientes(Entries entries, const QList<int> &removed, qint64 versao, bool whole);

    HttpClient &m_http;
    const ApiConfig &m_config;
    Clock m_clock;
    std::unique_ptr<CounterCopyStore> m_store;
    ClienteSearchIndex m_index;
    QHash<int, Produto> m_produtos;
    QList<Produto> m_produtosByName;
    QHash<int, Tabelacao> m_tabelas;
    // Each open() and close() starts a new one: a refresh of an earlier one
    // drops what it read.
    quint64 m_generation = 0;
    bool m_refreshing = false;
    // Customers kept while a refresh runs: newer than what it may have read.
    QHash<int, Cliente> m_keptMeanwhile;
};
