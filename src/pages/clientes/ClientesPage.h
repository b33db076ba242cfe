#pragma once

#include "components/DataGridAction.h"
#include "pages/ScreenContext.h"

#include <QJsonObject>
#include <QWidget>

class CepService;
class ClienteService;
class DataGrid;
class PagamentoService;
class RecordList;
class RequestCache;
class TabelaPrecoService;
class Toaster;

// The page "Clientes": the customers a page at a time with search, type and
// status filters, the editor, deletes and credit top-ups.
class ClientesPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        ClienteService &clientes;
        TabelaPrecoService &tabelasPreco;
        PagamentoService &pagamentos;
        CepService &cep;
        RequestCache &cache;
    };

    ClientesPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~ClientesPage() override;

    DataGrid *grid() const;
    Toaster &toaster() { return m_context.toaster; }

    void openEditor(const QJsonObject &cliente);
    void openSaldo(const QJsonObject &cliente);

private:
    QList<DataGridAction> saldoAction();

    ScreenContext m_context;
    Services m_services;
    RecordList *m_list = nullptr;
};
