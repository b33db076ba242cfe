/*
 * Configures a RecordList for the product catalogue and adds what is particular to products: the
 * price cell, the picture viewer action and the editor dialog. Each time the list shows a page,
 * checkPictures scans that page's records. The picture action is offered only when at least one
 * record has an address, and refreshActions runs only when that answer flips. The file chooser is
 * stored on the page and copied into each editor as it opens, so a chooser set later reaches
 * editors opened afterwards.
 */
#include "pages/produtos/ProdutosPage.h"

#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/RecordList.h"
#include "pages/produtos/ProdutoFotoDialog.h"
#include "services/ProdutoService.h"

#include <QFileDialog>

namespace {
const QString kActive = QStringLiteral("isActive");
const QString kPicture = QStringLiteral("urlImagem");

QString priceText(const QJsonValue &value)
{
    // Without a numeric price, the cell shows the currency prefix alone; for example, null gives
    // "R$ ".
    if (!value.isDouble())
        return QStringLiteral("R$ ");
    // Users read the amount as everywhere else, after an ordinary blank.
    QString text = Money::fromJson(value).toString();
    // Any no-break space (U+00A0) in the formatted amount becomes an ordinary space.
    return text.replace(QChar(0x00a0), u' ');
}

QString choosePictureFile(QWidget *parent)
{
    // Returns an empty string when the user cancels, which the editor treats as no choice.
    return QFileDialog::getOpenFileName(parent, QObject::tr("Selecionar imagem"), QString(),
                                        QObject::tr("Imagens (*.png *.jpg *.jpeg *.webp *.gif)"));
}
} // namespace

ProdutosPage::ProdutosPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_chooser(choosePictureFile)
{
    setObjectName(QStringLiteral("produtosPage"));
    RecordList::Setup setup{
        .module = QStringLiteral("Wash"),
        .page = QStringLiteral("Produtos"),
        .texts = {.title = tr("Lista de Produtos"),
                  .description = tr("Gerencie os produtos do sistema."),
                  .loading = tr("Carregando produtos..."),
                  .empty = tr("Nenhum produto encontrado"),
                  .edit = tr("Editar Produto"),
                  .remove = tr("Excluir produto"),
                  .deleteTitle = tr("Excluir Produto"),
                  .deleteDescription = tr("Você está prestes a excluir permanentemente este produto:"),
                  .deleteTooltip = tr("Excluir produto"),
                  .deleted = tr("Produto excluído com sucesso"),
                  .deleteFailed = tr("Erro ao deletar produto")},
        .columns = {RecordList::column(QStringLiteral("codProduto"), tr("Código"), 90),
                    RecordList::nameColumn(QStringLiteral("desProduto"), tr("Descrição")),
                    {.id = QStringLiteral("precoPadrao"),
                     .header = tr("Preço Padrão"),
                     .accessorKey = QStringLiteral("precoPadrao"),
                     .cell = [](const QJsonValue &value, const QJsonObject &) { return QVariant(priceText(value)); },
                     .sortable = true,
                     .width = 150},
                    RecordList::statusColumn(kActive, 120)},
        .toolbar = {.searchName = QStringLiteral("searchProdutos"),
                    .searchPlaceholder = tr("Buscar produto por código ou descrição..."),
                    .addName = QStringLiteral("addProduto"),
                    .filters = {RecordListToolbar::statusFilter(kActive)}},
        .operations = RecordList::operationsOf(services.produtos, QStringLiteral("codProduto"),
                                               &ProdutoService::deleteProduto),
        .hooks = {.editor = [this](const QJsonObject &record) -> QDialog * {
                      // Each editor gets the record converted for editing by RecordList, along
                      // with a copy of the current chooser and the page as parent.
                      return new ProdutoEditorDialog(m_services.produtos, m_services.storage, m_services.pictures,
                                                     RecordList::editing<Produto>(record), m_chooser,
                                                     m_context.toaster, this);
                  },
                  .itemName = [](const QJsonObject &record) { return record.value(QStringLiteral("desProduto")).toString(); },
                  .actionsBefore = [this](const PageAccess &) { return pictureAction(); }},
        .deleteDialogName = QStringLiteral("deleteProdutoDialog")};
    m_list = new RecordList(this, {context.theme, context.toaster, context.listState, services.cache, context.auth},
                            std::move(setup));
    // Connected before start, so the first page shown is also checked.
    connect(m_list, &RecordList::listShown, this, &ProdutosPage::checkPictures);
    m_list->start();
}

ProdutosPage::~ProdutosPage() = default;

DataGrid *ProdutosPage::grid() const
{
    return m_list->grid();
}

// The picture column shows only on a page where some product has one.
void ProdutosPage::checkPictures()
{
    const DataGridModel *model = m_list->grid()->model();
    bool hasPicture = false;
    // Once one record has an address, the || stops reading the remaining records.
    for (int row = 0; row < model->recordCount(); ++row)
        hasPicture = hasPicture || !m_list->grid()->recordAt(row).value(kPicture).toString().isEmpty();
    // Only a change in the answer rebuilds the actions, so moving between pages that all have
    // pictures rebuilds nothing.
    if (hasPicture != m_pageHasPicture) {
        m_pageHasPicture = hasPicture;
        m_list->refreshActions();
    }
}

QList<DataGridAction> ProdutosPage::pictureAction()
{
    // Returning an empty list drops the eye action from every row.
    if (!m_pageHasPicture)
        return {};
    return {{.id = QStringLiteral("foto"),
             .icon = QStringLiteral("eye"),
             .tooltip = tr("Ver foto do produto"),
             .onClick =
                 [this](const QJsonObject &record) {
                     // Rows without a picture are disabled, and the click handler checks the
                     // address again before opening.
                     if (!record.value(kPicture).toString().isEmpty())
                         openFoto(record);
                 },
             .disabled = [](const QJsonObject &record) { return record.value(kPicture).toString().isEmpty(); }}};
}

void ProdutosPage::openFoto(const QJsonObject &produto)
{
    // The dialog goes to RecordList::open. It deletes itself when closed.
    m_list->open(new ProdutoFotoDialog(m_services.pictures, produto.value(QStringLiteral("desProduto")).toString(),
                                       produto.value(kPicture).toString(), this));
}
