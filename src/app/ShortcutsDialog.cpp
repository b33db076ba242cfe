/*
 * Builds the full shortcuts pop-up: a title, then sections of rows, each a label with an optional
 * muted detail and its key caps on the right. The page section is a two-column grid of the first
 * nine visible pages, numbered Ctrl+1 to Ctrl+9, followed by the settings entry. As a Qt::Popup
 * that deletes itself on close, it disappears on an outside click. keyPressEvent adds "?" as
 * another way to close it.
 */
#include "app/ShortcutsDialog.h"

#include "ui/KeyCaps.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A bold heading whose top margin separates it from the previous section.
void addSection(QVBoxLayout *layout, QWidget *parent, const QString &title)
{
    auto *label = new QLabel(title, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 8px;"));
    layout->addWidget(label);
}

// An empty detail gives a one-line row. highlighted only sets the "highlight" object name.
void addRow(QVBoxLayout *layout, QWidget *parent, const QString &text, const QString &detail,
            const QStringList &keys, bool highlighted = false)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *main = new QLabel(text, parent);
    if (highlighted)
        main->setObjectName(QStringLiteral("highlight"));
    texts->addWidget(main);
    if (!detail.isEmpty()) {
        auto *second = new QLabel(detail, parent);
        second->setObjectName(QStringLiteral("muted"));
        second->setWordWrap(true);
        texts->addWidget(second);
    }
    row->addLayout(texts, 1);
    row->addLayout(KeyCaps::row(parent, keys));
    layout->addLayout(row);
}

} // namespace

ShortcutsDialog::ShortcutsDialog(const QStringList &visiblePages, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("shortcutsDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);

    auto *title = new QLabel(QStringLiteral("⌨  ") + tr("Atalhos de Teclado"), this);
    title->setObjectName(QStringLiteral("shortcutsTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    layout->addWidget(title);
    auto *subtitle = new QLabel(tr("Aumente sua produtividade usando os atalhos do SpinWell."), this);
    subtitle->setObjectName(QStringLiteral("muted"));
    layout->addWidget(subtitle);

    addSection(layout, this, tr("Navegação Global"));
    // Two columns, so that the whole guide fits the window.
    auto *pages = new QGridLayout;
    pages->setHorizontalSpacing(24);
    // Index at fills the grid row by row: row at/2, column at%2, so index 4 lands at row 2, column
    // 0 and index 5 at row 2, column 1.
    const auto addPage = [this, pages](int at, const QString &text, const QStringList &keys) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(text, this), 1);
        row->addLayout(KeyCaps::row(this, keys));
        pages->addLayout(row, at / 2, at % 2);
    };
    // Only nine pages get numbers, matching Ctrl+1 to Ctrl+9. With 12 visible pages, settings
    // takes index 9 (row 4, column 1). With 3, it takes index 3 (row 1, column 1). With none, it
    // takes index 0.
    const int numbered = static_cast<int>(std::min<qsizetype>(9, visiblePages.size()));
    for (int i = 0; i < numbered; ++i)
        addPage(i, visiblePages[i], {QStringLiteral("[Ctrl + %1]").arg(i + 1)});
    addPage(numbered, tr("Configurações"),
            {QStringLiteral("[Ctrl]"), QStringLiteral("+"), QStringLiteral("[I]")});
    layout->addLayout(pages);

    addSection(layout, this, tr("Ações em Listas (Tabelas)"));
    addRow(layout, this, tr("Navegar Registros"), tr("Move o foco para a linha de cima e de baixo"),
           {QStringLiteral("[↑]"), QStringLiteral("[↓]")});
    addRow(layout, this, tr("Visualizar / Editar Registro"), tr("Abre os detalhes do registro focado"),
           {QStringLiteral("[Enter]")});
    addRow(layout, this, tr("Ações da Linha (menu do registro focado)"), {},
           {QStringLiteral("[Menu]"), tr("ou"), QStringLiteral("[Shift + F10]")});
    addRow(layout, this, tr("Cadastrar Novo (Clientes, Pedidos...)"), {},
           {QStringLiteral("[Alt]"), QStringLiteral("+"), QStringLiteral("[N]")});
    // The only row drawn highlighted; its detail wraps because it is long.
    addRow(layout, this, tr("Cobrança Rápida (Pedidos)"),
           tr("Ao navegar nos pedidos ou nos detalhes, o F2 abre a cobrança. Na janela de cobrança, F3 "
              "(Crédito), "
              "F4 (Débito), F5 (Pix), F6 (Dinheiro), F7 (Saldo) e Enter encadeiam o pagamento ultra rápido."),
           {QStringLiteral("[F2 a F7]")}, true);
    addRow(layout, this, tr("Excluir Registro Focado"), {}, {QStringLiteral("[Delete]")});

    addSection(layout, this, tr("Novo Pedido"));
    addRow(layout, this, tr("Buscar Produto / Campos da Última Peça"),
           tr("F1 a F4: Serviço, Cor, Marca, Preço · Alt+↓: calendário"),
           {QStringLiteral("[F6]"), QStringLiteral("[F1 a F4]"), QStringLiteral("[Alt + ↓]")});

    addSection(layout, this, tr("Painel de Produção (Modo Foco)"));
    addRow(layout, this, tr("Avançar Etapa do Produto"), {},
           {QStringLiteral("[Espaço]"), tr("ou"), QStringLiteral("[Enter]")});
    addRow(layout, this, tr("Trocar Filtro de Fluxo"), {},
           {QStringLiteral("[Alt]"), QStringLiteral("+"), QStringLiteral("[1..6]")});
    addRow(layout, this, tr("Conferir Peça: código da etiqueta (ROL-item)"), {}, {QStringLiteral("[Enter]")});

    auto *footer = KeyCaps::row(this, {tr("Pressione"), QStringLiteral("[Shift]"), QStringLiteral("+"),
                                       QStringLiteral("[?]"), tr("novamente ou a tecla"),
                                       QStringLiteral("[Esc]"), tr("para fechar este guia.")});
    footer->addStretch();
    auto *close = new QPushButton(tr("Fechar"), this);
    close->setObjectName(QStringLiteral("closeShortcuts"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    footer->addWidget(close);
    layout->addSpacing(8);
    layout->addLayout(footer);
}

void ShortcutsDialog::keyPressEvent(QKeyEvent *event)
{
    // Matching the typed text rather than a key code catches "?" however the keyboard layout
    // produces it.
    if (event->text() == QLatin1String("?")) {
        close();
        return;
    }
    // Every other key goes to the base class, which closes a pop-up on Escape.
    QFrame::keyPressEvent(event);
}
