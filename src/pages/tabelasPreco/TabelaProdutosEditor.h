#pragma once

#include "pages/tabelasPreco/TabelaProdutosModel.h"
#include "services/Produto.h"

#include <QCoroTask>
#include <QObject>

class ProdutoService;
class TabelaPrecoService;

// The product editor of one price table without its widgets: reads the
// table's rows, offers the active catalogue products it does not hold, and
// saves the whole set at once.
class TabelaProdutosEditor final : public QObject
{
    Q_OBJECT

public:
    static constexpr int catalogueSize = 1000;

    TabelaProdutosEditor(TabelaPrecoService &tabelas, ProdutoService &produtos, int codTabelacao,
                         QObject *parent = nullptr);

    TabelaProdutosModel &model() { return m_model; }
    int codTabelacao() const { return m_codTabelacao; }
    bool isLoading() const { return m_loading; }
    bool isLoadingAvailable() const { return m_loadingAvailable; }
    bool isSaving() const { return m_saving; }
    bool canSave() const { return m_model.pendingCount() > 0 && !m_saving; }

    // Reads the table's rows afresh; pending changes are dropped.
    QCoro::Task<> load();
    // Reads the catalogue once (the first 1000 products, active ones kept).
    QCoro::Task<> loadAvailable();
    bool hasAvailableLoaded() const { return m_availableLoaded; }
    // The products that may be added now, narrowed by the text (letter case
    // ignored).
    QList<Produto> offered(const QString &search = QString()) const;
    void add(const Produto &produto);
    void addAll();
    // True when the table's whole set was saved.
    QCoro::Task<bool> save();

Q_SIGNALS:
    void changed();
    void failed(const QString &message);

private:
    TabelaPrecoService &m_tabelas;
    ProdutoService &m_produtos;
    int m_codTabelacao;
    TabelaProdutosModel m_model;
    QList<Produto> m_available;
    bool m_availableLoaded = false;
    bool m_loading = false;
    bool m_loadingAvailable = false;
    bool m_saving = false;
};
