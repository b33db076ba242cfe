#pragma once

#include "app/PageRegistry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class CacheQuery;
class DataGrid;
class ListShortcuts;
class ListState;
class PagePermissions;
class QDialog;
class QLineEdit;
class StatusFilter;
class TableFilterPills;
class Toaster;

// The page "Clientes": the customers a page at a time with search, type and
// status filters, the editor, deletes and credit top-ups.
class ClientesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ClientesPage(const PageContext &context, QWidget *parent = nullptr);
    ~ClientesPage() override;

    DataGrid *grid() const { return m_grid; }
    Toaster &toaster() { return *m_toaster; }

    void openEditor(const QJsonObject &cliente);
    void openSaldo(const QJsonObject &cliente);
    // The delete of the confirmation: reports its outcome as a toast and fails
    // when it failed (the dialog closes either way).
    QCoro::Task<> deleteCliente(QJsonObject cliente);
    // The delete of the Delete key, without confirmation.
    QCoro::Task<> deleteClienteAndReport(QJsonObject cliente);

private:
    QWidget *buildToolbar();
    void buildGrid();
    void reload();
    void showPage();
    void dialogOpened(QDialog *dialog);
    QJsonObject focusedRecord() const;

    PageContext m_context;
    ListState &m_state;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    Toaster *m_toaster;
    DataGrid *m_grid = nullptr;
    ListShortcuts *m_shortcuts = nullptr;
    QLineEdit *m_search = nullptr;
    TableFilterPills *m_type = nullptr;
    StatusFilter *m_status = nullptr;
    QList<QJsonObject> m_rows;
    QPointer<QDialog> m_dialog;
};
