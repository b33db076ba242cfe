/*
 * Shows and edits the products of one price table in a self-deleting modal dialog built around a
 * TabelaProdutosEditor, which owns the model and talks to the services. The table view shows the
 * model through a case-insensitive proxy filtered on the product description, so every row the
 * view or delegate reports is a shown row that must be mapped back to the model. Every editor or
 * model change arrives as the editor's changed signal and runs refresh(), which rewrites the
 * figures, the empty-state text, the pending badge and the button states from the editor's state.
 * The add panel reads the catalogue only when first opened. save() awaits the editor and, because
 * the dialog may be deleted meanwhile, reports through a QPointer check.
 */
#include "pages/tabelasPreco/TabelaProdutosDialog.h"

#include "components/OutcomeReporter.h"
#include "pages/tabelasPreco/AjustePrecosDialog.h"
#include "pages/tabelasPreco/ProdutoAcoesDelegate.h"
#include "ui/DialogBackdrop.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Adds a muted caption and a bold value label to the box and returns the value label, which
// refresh() fills. The value label gets the given object name, so it can be found by name.
QLabel *figure(QVBoxLayout *box, const QString &title, const QString &name, QWidget *parent)
{
    auto *caption = new QLabel(title, parent);
    caption->setObjectName(QStringLiteral("muted"));
    box->addWidget(caption);
    auto *value = new QLabel(parent);
    value->setObjectName(name);
    value->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    box->addWidget(value);
    return value;
}
} // namespace

TabelaProdutosDialog::TabelaProdutosDialog(TabelaPrecoService &tabelas, ProdutoService &produtos, Theme &theme,
                                           Toaster &toaster, Toaster::Scheduler scheduler, int codTabelacao,
                                           const QString &desTabelacao, QWidget *parent)
    : QDialog(parent)
    , m_theme(theme)
    , m_toaster(toaster)
    , m_scheduler(std::move(scheduler))
    , m_editor(new TabelaProdutosEditor(tabelas, produtos, codTabelacao, this))
    , m_filtered(new QSortFilterProxyModel(this))
    , m_actions(new ProdutoAcoesDelegate(theme, this))
{
    setObjectName(QStringLiteral("tabelaProdutosDialog"));
    // Closing deletes the dialog, along with the editor, proxy and delegate it parents. A save
    // coroutine still waiting on the service can therefore outlive it, which is why save() checks
    // a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // A press around it leaves as "Cancelar" does, never halfway through a save.
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(desTabelacao);
    resize(900, 680);
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(desTabelacao, this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(tr("Gerenciar produtos e preços da tabelação"), this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    // The close button goes through reject(), so it is ignored while a save is running.
    connect(close, &QPushButton::clicked, this, &TabelaProdutosDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *figures = new QHBoxLayout;
    auto *totalBox = new QVBoxLayout;
    m_total = figure(totalBox, tr("Total de Produtos"), QStringLiteral("totalProdutos"), this);
    figures->addLayout(totalBox);
    auto *withPriceBox = new QVBoxLayout;
    m_withPrice = figure(withPriceBox, tr("Com Preço"), QStringLiteral("comPreco"), this);
    figures->addLayout(withPriceBox);
    auto *averageBox = new QVBoxLayout;
    m_average = figure(averageBox, tr("Preço Médio"), QStringLiteral("precoMedio"), this);
    figures->addLayout(averageBox);
    layout->addLayout(figures);

    auto *tools = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("buscaProdutos"));
    m_search->setPlaceholderText(tr("Buscar produtos por nome..."));
    m_search->setClearButtonEnabled(true);
    tools->addWidget(m_search, 1);
    m_addToggle = new QPushButton(this);
    m_addToggle->setObjectName(QStringLiteral("adicionarProduto"));
    m_addToggle->setAutoDefault(false);
    connect(m_addToggle, &QPushButton::clicked, this, &TabelaProdutosDialog::toggleAddPanel);
    tools->addWidget(m_addToggle);
    m_adjust = new QPushButton(tr("Ajustar Preços (%)"), this);
    m_adjust->setObjectName(QStringLiteral("ajustarPrecos"));
    m_adjust->setToolTip(tr("Aplicar desconto ou aumento de preço a todos os produtos"));
    m_adjust->setAutoDefault(false);
    connect(m_adjust, &QPushButton::clicked, this, &TabelaProdutosDialog::openAdjustment);
    tools->addWidget(m_adjust);
    layout->addLayout(tools);

    // Must run before the first refresh(), which reads the panel's visibility and its widgets.
    layout->addWidget(buildAddPanel());

    m_filtered->setSourceModel(&m_editor->model());
    // The filter matches the description role rather than the display text. The display text also
    // holds the change badge and the ID line, so filtering on it would match those as well.
    m_filtered->setFilterRole(TabelaProdutosModel::DescricaoRole);
    m_filtered->setFilterKeyColumn(TabelaProdutosModel::ProdutoColumn);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Trimmed fixed text, not a pattern. The filtered row count changes, so refresh() must run
        // to swap the table for the empty label or back.
        m_filtered->setFilterFixedString(text.trimmed());
        refresh();
    });
    m_rows = new QTableView(this);
    m_rows->setObjectName(QStringLiteral("produtosTabela"));
    m_rows->setModel(m_filtered);
    m_rows->setItemDelegateForColumn(TabelaProdutosModel::AcoesColumn, m_actions);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Prices are never edited by a click or key on the cell. They are edited only through the
    // delegate's EditPrice action, which calls editPrice().
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view receive mouse moves with no button pressed, so the actions delegate can react
    // to the pointer.
    m_rows->setMouseTracking(true);
    m_rows->verticalHeader()->hide();
    m_rows->verticalHeader()->setDefaultSectionSize(48);
    m_rows->horizontalHeader()->setSectionResizeMode(TabelaProdutosModel::ProdutoColumn, QHeaderView::Stretch);
    m_rows->horizontalHeader()->setSectionResizeMode(TabelaProdutosModel::PrecoColumn, QHeaderView::Fixed);
    m_rows->horizontalHeader()->setSectionResizeMode(TabelaProdutosModel::AcoesColumn, QHeaderView::Fixed);
    m_rows->setColumnWidth(TabelaProdutosModel::PrecoColumn, 160);
    m_rows->setColumnWidth(TabelaProdutosModel::AcoesColumn, 90);
    // The delegate reports proxy indexes, so index.row() is a shown row. editPrice and
    // removeProduct both take shown rows.
    connect(m_actions, &ProdutoAcoesDelegate::triggered, this,
            [this](ProdutoAcoesDelegate::Action action, const QModelIndex &index) {
                if (action == ProdutoAcoesDelegate::EditPrice)
                    editPrice(index.row());
                else
                    removeProduct(index.row());
            });
    // The edited price is done with: the row's actions are back.
    connect(m_rows->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
                m_actions->setEditingRow(-1);
                m_rows->viewport()->update();
            });
    layout->addWidget(m_rows, 1);
    // Shown in place of the table whenever there are no rows to show or a load is running.
    m_rowsEmpty = new QLabel(this);
    m_rowsEmpty->setObjectName(QStringLiteral("semProdutos"));
    m_rowsEmpty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_rowsEmpty);

    auto *footer = new QHBoxLayout;
    m_pending = new QLabel(this);
    m_pending->setObjectName(QStringLiteral("pendentes"));
    m_pending->setStyleSheet(QStringLiteral("background: #dc2626; color: white; border-radius: 10px; padding: 2px 8px;"));
    footer->addWidget(m_pending);
    footer->addStretch();
    m_cancel = new QPushButton(tr("Cancelar"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &TabelaProdutosDialog::reject);
    footer->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("salvarProdutos"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TabelaProdutosDialog::save);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    // The editor forwards the model's changed signal as well, so price edits, adds and removals
    // all reach refresh().
    connect(m_editor, &TabelaProdutosEditor::changed, this, &TabelaProdutosDialog::refresh);
    connect(m_editor, &TabelaProdutosEditor::failed, this, [this](const QString &message) { toast(message, false); });
    // Fills the labels and buttons before any data arrives. load() then runs until its first await
    // and emits changed itself, which shows the loading text until the rows come back.
    refresh();
    m_editor->load();
}

TabelaProdutosDialog::~TabelaProdutosDialog() = default;

QWidget *TabelaProdutosDialog::buildAddPanel()
{
    // Starts hidden; toggleAddPanel() and its own close button flip it.
    m_addPanel = new QWidget(this);
    m_addPanel->setObjectName(QStringLiteral("painelAdicionar"));
    m_addPanel->hide();
    auto *layout = new QVBoxLayout(m_addPanel);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Adicionar Produtos"), m_addPanel);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(tr("Selecione produtos para adicionar à tabelação de preço"), m_addPanel);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), m_addPanel);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TabelaProdutosDialog::toggleAddPanel);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    auto *tools = new QHBoxLayout;
    m_availableSearch = new QLineEdit(m_addPanel);
    m_availableSearch->setObjectName(QStringLiteral("buscaDisponiveis"));
    m_availableSearch->setPlaceholderText(tr("Buscar produtos por nome..."));
    // The raw text is passed on; offered() trims it.
    connect(m_availableSearch, &QLineEdit::textChanged, this, &TabelaProdutosDialog::refreshAvailable);
    tools->addWidget(m_availableSearch, 1);
    m_addAll = new QPushButton(tr("Adicionar Todos"), m_addPanel);
    m_addAll->setObjectName(QStringLiteral("adicionarTodos"));
    m_addAll->setToolTip(tr("Adicionar todos os produtos disponíveis"));
    m_addAll->setAutoDefault(false);
    // Adds every catalogue product not yet in the table, whatever the panel's search text says.
    // The panel is then closed.
    connect(m_addAll, &QPushButton::clicked, this, [this] {
        m_editor->addAll();
        m_addPanel->hide();
        refresh();
    });
    tools->addWidget(m_addAll);
    layout->addLayout(tools);
    m_available = new QListWidget(m_addPanel);
    m_available->setObjectName(QStringLiteral("produtosDisponiveis"));
    m_available->setFixedHeight(180);
    m_available->setToolTip(tr("Adicionar"));
    // A card is added with a click, as with its button.
    connect(m_available, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The product code comes from the item data set in refreshAvailable(). It is looked up in
        // the unfiltered offered list, and the model's addProduct ignores a code that is already
        // present.
        const int cod = item->data(Qt::UserRole).toInt();
        for (const Produto &produto : m_editor->offered()) {
            if (produto.codProduto == cod)
                m_editor->add(produto);
        }
        m_addPanel->hide();
        refresh();
    });
    layout->addWidget(m_available);
    m_availableEmpty = new QLabel(m_addPanel);
    m_availableEmpty->setObjectName(QStringLiteral("semDisponiveis"));
    m_availableEmpty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_availableEmpty);
    return m_addPanel;
}

int TabelaProdutosDialog::shownRowOf(int codProduto) const
{
    // A linear scan of the proxy's rows, comparing the code role of column 0. A product hidden by
    // the search yields -1, the same as an absent one.
    for (int row = 0; row < m_filtered->rowCount(); ++row) {
        if (m_filtered->index(row, 0).data(TabelaProdutosModel::CodProdutoRole).toInt() == codProduto)
            return row;
    }
    return -1;
}

void TabelaProdutosDialog::editPrice(int shownRow)
{
    // An out-of-range shown row gives an invalid index, and nothing happens. The edit is written
    // through the proxy to the model's setData, which rejects text that does not parse and
    // negative prices.
    const QModelIndex index = m_filtered->index(shownRow, TabelaProdutosModel::PrecoColumn);
    if (!index.isValid())
        return;
    // Marks the row first, so the delegate knows which row is being edited before the editor
    // opens.
    m_actions->setEditingRow(shownRow);
    m_rows->setCurrentIndex(index);
    m_rows->edit(index);
}

void TabelaProdutosDialog::removeProduct(int shownRow)
{
    // Maps to the model's row because the shown row differs from the model's row while a search is
    // active. For example, if only model row 3 matches the search, shown row 0 removes model row
    // 3.
    const QModelIndex index = m_filtered->mapToSource(m_filtered->index(shownRow, 0));
    if (index.isValid())
        m_editor->model().removeProduct(index.row());
}

void TabelaProdutosDialog::toggleAddPanel()
{
    // loadAvailable() returns at once once the catalogue has been read, so reopening the panel
    // reuses it. refresh() then swaps the toggle's text.
    m_addPanel->setVisible(!m_addPanel->isVisible());
    if (m_addPanel->isVisible())
        m_editor->loadAvailable();
    refresh();
}

void TabelaProdutosDialog::openAdjustment()
{
    // The adjustment dialog gets the current prices, with a null price as zero. The signed
    // hundredths it applies go straight to the model, which changes only non-null prices.
    auto *dialog = new AjustePrecosDialog(m_editor->model().prices(), this);
    connect(dialog, &AjustePrecosDialog::applied, this,
            [this](int signedHundredths) { m_editor->model().applyPercentage(signedHundredths); });
    dialog->open();
}

void TabelaProdutosDialog::refresh()
{
    TabelaProdutosModel &model = m_editor->model();
    // The figures count every model row, not just the rows the search leaves shown.
    m_total->setText(QString::number(model.rowCount()));
    m_withPrice->setText(QString::number(model.withPriceCount()));
    m_average->setText(TabelaProdutosModel::moneyText(model.average()));
    m_addToggle->setText(m_addPanel->isVisible() ? tr("Fechar") : tr("Adicionar Produto"));
    // With no rows there is nothing to adjust.
    m_adjust->setVisible(model.rowCount() > 0);
    const bool searching = !m_search->text().trimmed().isEmpty();
    // Loading takes precedence over an active search, and an active search over the plain empty
    // table.
    if (m_editor->isLoading())
        m_rowsEmpty->setText(tr("Carregando produtos..."));
    else if (searching)
        m_rowsEmpty->setText(tr("Nenhum produto encontrado") + u'\n' + tr("Tente ajustar sua busca"));
    else
        m_rowsEmpty->setText(tr("Nenhum produto cadastrado") + u'\n' +
                             tr("Clique em \"Adicionar Produto\" para começar"));
    // During a load the table is hidden even if the proxy still holds rows.
    const bool noRows = m_editor->isLoading() || m_filtered->rowCount() == 0;
    m_rowsEmpty->setVisible(noRows);
    m_rows->setVisible(!noRows);
    const int pending = model.pendingCount();
    m_pending->setText(tr("%1 alteração(ões) pendente(s)").arg(pending));
    m_pending->setVisible(pending > 0);
    // canSave() needs at least one pending change and no save running.
    m_save->setEnabled(m_editor->canSave());
    m_save->setText(m_editor->isSaving() ? tr("Salvando...") : tr("Salvar Alterações"));
    // Matches reject(), which also refuses to close while saving.
    m_cancel->setEnabled(!m_editor->isSaving());
    // The list is rebuilt only while the panel is visible. Opening the panel goes through
    // refresh() and rebuilds it.
    if (m_addPanel->isVisible())
        refreshAvailable();
}

void TabelaProdutosDialog::refreshAvailable()
{
    const QString search = m_availableSearch->text();
    const QList<Produto> offered = m_editor->offered(search);
    m_addAll->setVisible(!m_editor->offered().isEmpty());
    // clear() deletes the old items before the list is rebuilt from the current offer.
    m_available->clear();
    for (const Produto &produto : offered) {
        auto *item = new QListWidgetItem(tr("ID: %1").arg(produto.codProduto) + QStringLiteral("   ") +
                                             produto.desProduto + QStringLiteral("   ") + tr("Preço padrão:") +
                                             u' ' + TabelaProdutosModel::moneyText(produto.precoPadrao.value_or(Money())),
                                         m_available);
        item->setData(Qt::UserRole, produto.codProduto);
    }
    if (m_editor->isLoadingAvailable())
        m_availableEmpty->setText(tr("Carregando produtos..."));
    else if (!search.trimmed().isEmpty())
        m_availableEmpty->setText(tr("Nenhum produto encontrado") + u'\n' + tr("Tente ajustar sua busca"));
    else
        m_availableEmpty->setText(tr("Nenhum produto disponível") + u'\n' + tr("Todos os produtos já foram adicionados"));
    // During the catalogue read the list is hidden even if an earlier search left items.
    const bool none = m_editor->isLoadingAvailable() || offered.isEmpty();
    m_availableEmpty->setVisible(none);
    m_available->setVisible(!none);
}

void TabelaProdutosDialog::toast(const QString &message, bool success)
{
    // A failure stays after the dialog has closed: it is what the user must still read.
    if (success)
        m_toastIds.append(m_toaster.success(message));
    else
        m_toaster.error(message);
}

void TabelaProdutosDialog::reject()
{
    // Returning here keeps the dialog open, so a running save is never left half done by the close
    // button, by Cancelar or by any other reject().
    if (m_editor->isSaving())
        return;
    // Leaving discards the pending changes and the editor's success toasts.
    for (const QString &id : std::as_const(m_toastIds))
        m_toaster.removeToast(id);
    m_toastIds.clear();
    // Hides the dialog; with WA_DeleteOnClose this also deletes it.
    QDialog::reject();
}

QCoro::Task<> TabelaProdutosDialog::save()
{
    // The dialog may be deleted while the editor's save is awaited.
    QPointer<TabelaProdutosDialog> self(this);
    // The screen may close while the prices are on their way; they still tell.
    const OutcomeReporter reporter(m_toaster);
    // Returns false at once when nothing is pending or a save is already running. The editor is a
    // child of this dialog, so it guards its own deletion and still returns the outcome.
    const bool saved = co_await m_editor->save();
    if (!self) {
        // Nothing remains to show a toast from the dialog, and the editor, deleted with it,
        // emitted no failed signal. Both outcomes are reported through the reporter, which holds
        // only the toaster.
        saved ? reporter.success(tr("Produtos atualizados com sucesso!")) : reporter.error(tr("Erro ao salvar produtos"));
        co_return;
    }
    // On failure the editor has already emitted failed, which the connection in the constructor
    // shows as an error toast.
    if (!saved)
        co_return;
    toast(tr("Produtos atualizados com sucesso!"), true);
    // The scheduler is handed 2000, the dialog as context and a call to reject(), which closes the
    // dialog after the success toast has been shown.
    m_scheduler(2000, this, [this] { reject(); });
}
