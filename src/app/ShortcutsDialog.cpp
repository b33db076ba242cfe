#include "app/ShortcutsDialog.h"

#include "ui/KeyCaps.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void addSection(QVBoxLayout *layout, QWidget *parent, const QString &title)
{
    auto *label = new QLabel(title, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 8px;"));
    layout->addWidget(label);
}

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
    for (qsizetype i = 0; i < std::min<qsizetype>(9, visiblePages.size()); ++i)
        addRow(layout, this, visiblePages[i], {}, {QStringLiteral("[Ctrl + %1]").arg(i + 1)});
    addRow(layout, this, tr("Configurações"), {},
           {QStringLiteral("[Ctrl]"), QStringLiteral("+"), QStringLiteral("[I]")});

    addSection(layout, this, tr("Ações em Listas (Tabelas)"));
    addRow(layout, this, tr("Navegar Registros"), tr("Move o foco para a linha de cima e de baixo"),
           {QStringLiteral("[↑]"), QStringLiteral("[↓]")});
    addRow(layout, this, tr("Visualizar / Editar Registro"), tr("Abre os detalhes do registro focado"),
           {QStringLiteral("[Enter]")});
    addRow(layout, this, tr("Cadastrar Novo (Clientes, Pedidos...)"), {},
           {QStringLiteral("[Alt]"), QStringLiteral("+"), QStringLiteral("[N]")});
    addRow(layout, this, tr("Cobrança Rápida (Pedidos)"),
           tr("Ao navegar nos pedidos ou nos detalhes, o F2 abre a cobrança. Na janela de cobrança, F3 "
              "(Crédito), "
              "F4 (Débito), F5 (Pix), F6 (Dinheiro) e Enter encadeiam o pagamento ultra rápido."),
           {QStringLiteral("[F2 a F6]")}, true);
    addRow(layout, this, tr("Excluir Registro Focado"), {}, {QStringLiteral("[Delete]")});

    addSection(layout, this, tr("Painel de Produção (Modo Foco)"));
    addRow(layout, this, tr("Avançar Etapa do Produto"), {},
           {QStringLiteral("[Espaço]"), tr("ou"), QStringLiteral("[Enter]")});
    addRow(layout, this, tr("Trocar Filtro de Fluxo"), {},
           {QStringLiteral("[Alt]"), QStringLiteral("+"), QStringLiteral("[1..6]")});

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
    if (event->text() == QLatin1String("?")) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}
