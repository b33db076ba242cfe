#pragma once

#include "components/DataGridAction.h"
#include "components/Toaster.h"
#include "pages/ScreenContext.h"

#include <QJsonObject>
#include <QWidget>

class DataGrid;
class ProdutoService;
class RecordList;
class RequestCache;
class TabelaPrecoService;
struct PageAccess;

// The page "Tabelas de Preço": the price tables a page at a time with search,
// type and status filters, the table editor, deletes, and the editor of each
// table's products and prices.
class TabelasPrecoPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        TabelaPrecoService &tabelasPreco;
        ProdutoService &produtos;
        RequestCache &cache;
    };

    TabelasPrecoPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~TabelasPrecoPage() override;

    DataGrid *grid() const;
    Toaster &toaster() { return m_context.toaster; }
    // How the product editor waits before closing after a save; tests run it at once.
    void setScheduler(Toaster::Scheduler scheduler) { m_scheduler = std::move(scheduler); }

    void openProdutos(const QJsonObject &tabela);

private:
    QList<DataGridAction> produtosAction(const PageAccess &access);

    ScreenContext m_context;
    Services m_services;
    Toaster::Scheduler m_scheduler;
    RecordList *m_list = nullptr;
};
