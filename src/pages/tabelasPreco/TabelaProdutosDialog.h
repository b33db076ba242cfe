#pragma once

#include "components/Toaster.h"
#include "pages/tabelasPreco/TabelaProdutosEditor.h"

#include <QDialog>

class ProdutoAcoesDelegate;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class Theme;

// The products of one price table: figures, search, the add panel, the
// prices edited one by one or by a percentage, and the save of the whole set.
class TabelaProdutosDialog final : public QDialog
{
    Q_OBJECT

public:
    TabelaProdutosDialog(TabelaPrecoService &tabelas, ProdutoService &produtos, Theme &theme, Toaster &toaster,
                         Toaster::Scheduler scheduler, int codTabelacao, const QString &desTabelacao,
                         QWidget *parent = nullptr);
    ~TabelaProdutosDialog() override;

    TabelaProdutosEditor &editor() { return *m_editor; }
    QTableView *rows() const { return m_rows; }
    QListWidget *available() const { return m_available; }
    // The row of a product in the table as shown, -1 when it is not shown.
    int shownRowOf(int codProduto) const;
    void editPrice(int shownRow);
    void removeProduct(int shownRow);
    void toggleAddPanel();
    void openAdjustment();

public Q_SLOTS:
    void reject() override;

private:
    QWidget *buildAddPanel();
    void refresh();
    void refreshAvailable();
    void toast(const QString &message, bool success);
    QCoro::Task<> save();

    Theme &m_theme;
    Toaster &m_toaster;
    Toaster::Scheduler m_scheduler;
    TabelaProdutosEditor *m_editor;
    QSortFilterProxyModel *m_filtered;
    ProdutoAcoesDelegate *m_actions;
    QStringList m_toastIds;
    QLabel *m_total;
    QLabel *m_withPrice;
    QLabel *m_average;
    QLineEdit *m_search;
    QPushButton *m_addToggle;
    QPushButton *m_adjust;
    QWidget *m_addPanel;
    QLineEdit *m_availableSearch;
    QPushButton *m_addAll;
    QListWidget *m_available;
    QLabel *m_availableEmpty;
    QTableView *m_rows;
    QLabel *m_rowsEmpty;
    QLabel *m_pending;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
