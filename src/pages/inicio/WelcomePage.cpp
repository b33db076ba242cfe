/*
 * Builds the start page as one centred column at most 770 pixels wide: a chip, a greeting, a short
 * description, three tiles about the system, a quick-access grid and a footer with the current
 * year. refresh runs once in the constructor and again each time AuthStore emits changed. It
 * rewrites the greeting from the user's first name and rebuilds the shortcut buttons from
 * InicioShortcuts::welcome. placeShortcuts puts those buttons into one or two grid columns and
 * runs again on every resize. m_columns caches the column count, so the grid is rebuilt only when
 * that count changes or when refresh resets it to zero.
 */
#include "pages/inicio/WelcomePage.h"

#include "pages/inicio/InicioShortcuts.h"
#include "session/AuthStore.h"
#include "ui/IconLabel.h"
#include "ui/PageIcons.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QDate>
#include <tuple>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Makes a word-wrapped label; the optional name becomes its object name, which the application's
// style sheet can select on. The label has no parent until a layout adopts it.
QLabel *label(const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}
} // namespace

WelcomePage::WelcomePage(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("welcomePage"));
    // The stretches on both sides keep the column centred; it takes the width between them up to
    // its 770-pixel cap.
    auto *outer = new QHBoxLayout(this);
    outer->addStretch();
    auto *column = new QWidget;
    column->setMaximumWidth(770);
    outer->addWidget(column, 10);
    outer->addStretch();
    auto *root = new QVBoxLayout(column);
    root->setSpacing(16);

    auto *pill = new IconLabel(m_context.theme, QStringLiteral("sparkles"), QStringLiteral("primary"));
    pill->setText(tr("Sistema de Gestão de Lavanderia"));
    pill->setIconSize(12);
    pill->setObjectName(QStringLiteral("chip"));
    pill->setStyleSheet(QStringLiteral("background: rgba(99, 102, 241, 0.15); color: %1;")
                            .arg(m_context.theme.color(QStringLiteral("primary")).name()));
    root->addWidget(pill, 0, Qt::AlignHCenter);
    auto *hello = new IconLabel(m_context.theme, QStringLiteral("hand"), QStringLiteral("primary"), IconLabel::Side::After);
    hello->setIconSize(28);
    m_hello = hello;
    m_hello->setObjectName(QStringLiteral("hello"));
    m_hello->setStyleSheet(QStringLiteral("font-size:26px; font-weight:700;"));
    root->addWidget(m_hello, 0, Qt::AlignHCenter);
    auto *welcome = label(tr("Bem-vindo ao <b style=\"color:%1;\">SpinWell</b>. Gerencie sua lavanderia com eficiência "
                             "e praticidade.")
                              .arg(m_context.theme.color(QStringLiteral("primary")).name()),
                          "muted");
    welcome->setTextFormat(Qt::RichText);
    welcome->setAlignment(Qt::AlignCenter);
    root->addWidget(welcome);

    root->addWidget(label(tr("Sobre o Sistema"), "cardValue"));
    auto *tiles = new QHBoxLayout;
    const std::tuple<QString, QString, QString> about[] = {
        {QStringLiteral("package"), tr("Gestão de Pedidos"), tr("Controle completo do ciclo de vida dos pedidos")},
        {QStringLiteral("users"), tr("Clientes"), tr("Cadastro e histórico de clientes")},
        {QStringLiteral("coins"), tr("Faturamento"), tr("Acompanhamento financeiro e relatórios")},
    };
    for (const auto &[icon, title, text] : about) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("card"));
        auto *layout = new QVBoxLayout(tile);
        auto *heading = new IconLabel(m_context.theme, icon, QStringLiteral("primary"));
        heading->setText(title);
        heading->setStyleSheet(QStringLiteral("font-weight:600;"));
        layout->addWidget(heading);
        layout->addWidget(label(text, "muted"));
        tiles->addWidget(tile);
    }
    root->addLayout(tiles);

    m_access = new QWidget;
    auto *access = new QVBoxLayout(m_access);
    access->setContentsMargins(0, 0, 0, 0);
    access->addWidget(label(tr("Acesso Rápido"), "cardValue"));
    access->addWidget(label(tr("Navegue para as funcionalidades disponíveis para você:"), "muted"));
    m_grid = new QGridLayout;
    access->addLayout(m_grid);
    root->addWidget(m_access);

    m_noAccess = new QFrame;
    m_noAccess->setObjectName(QStringLiteral("card"));
    auto *none = new QVBoxLayout(m_noAccess);
    auto *noneTitle = label(tr("Você ainda não possui acesso a nenhuma funcionalidade."));
    noneTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    none->addWidget(noneTitle);
    none->addWidget(label(tr("Entre em contato com o administrador do sistema para solicitar permissões."), "muted"));
    root->addWidget(m_noAccess);
    root->addStretch();

    auto *footer = label(tr("SpinWell v1.0.0 · %1 · Sistema de Gestão de Lavanderia").arg(QDate::currentDate().year()),
                         "muted");
    footer->setAlignment(Qt::AlignCenter);
    root->addWidget(footer);

    // Any change in the session redraws the greeting and the shortcuts; the direct call below
    // fills them for the first time.
    connect(&m_context.auth, &AuthStore::changed, this, &WelcomePage::refresh);
    refresh();
}

WelcomePage::~WelcomePage() = default;

void WelcomePage::refresh()
{
    const QString name = InicioShortcuts::firstName(m_context.auth.userName());
    // Example: the user name gives "Ana", so the text is "Olá, Ana!"; when no first name is found,
    // the text is "Olá!".
    m_hello->setText(tr("Olá") + (name.isEmpty() ? QString() : QString(QStringLiteral(", ") + name)) + QStringLiteral("!"));
    // The old buttons are deleted before new ones are made; Qt takes a deleted widget out of the
    // grid on its own.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const QColor accent = m_context.theme.color(QStringLiteral("primary"));
    for (const InicioShortcut &shortcut : InicioShortcuts::welcome(m_context.auth)) {
        auto *button = new QPushButton(SvgIcons::icon(m_context.icons.iconFor(shortcut.label), accent),
                                       shortcut.label + QStringLiteral("  →\n") + shortcut.description);
        button->setObjectName(QStringLiteral("welcomeShortcut"));
        button->setMinimumHeight(56);
        const QString page = shortcut.label;
        // The label is captured by value and is also the name passed to navigate, so each button
        // opens the page it shows.
        connect(button, &QPushButton::clicked, this, [this, page] { m_context.navigate(page); });
        m_buttons.append(button);
    }
    // Exactly one of the two sections is shown: the grid when there is at least one shortcut,
    // otherwise the card asking for permissions.
    m_access->setVisible(!m_buttons.isEmpty());
    m_noAccess->setVisible(m_buttons.isEmpty());
    // Resetting the cached count makes placeShortcuts lay out the new buttons even when the column
    // count stays the same.
    m_columns = 0;
    placeShortcuts();
}

void WelcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can cross the 520-pixel threshold and change the column count.
    placeShortcuts();
}

void WelcomePage::placeShortcuts()
{
    // One or two columns by the room there is: at three, the descriptions no
    // longer fit the 770 pixels of the page's column.
    const int columns = qMin(width(), 770) < 520 ? 1 : 2;
    // Resize events are frequent, so the grid is left alone while the column count is unchanged.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *button : m_buttons)
        m_grid->removeWidget(button);
    // The buttons fill the grid row by row. Example: five buttons in two columns go to (0,0),
    // (0,1), (1,0), (1,1) and (2,0).
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_grid->addWidget(m_buttons[i], int(i / columns), int(i % columns));
}
