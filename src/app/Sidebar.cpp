/*
 * Builds the left menu and rebuilds all of it whenever the menu, the current page, the collapsed
 * state, the signed-in user or the theme changes. rebuild discards the previous content widget and
 * builds a new one from three parts: the top bar with brand and collapse toggle, a scrollable list
 * of grouped entry buttons, and the bottom area with the user and theme buttons. The buttons only
 * change shared state in navigation, auth or the theme store, and the resulting signals bring
 * about the next rebuild. The user button opens a UserMenu above itself.
 */
#include "app/Sidebar.h"

#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "app/UserMenu.h"
#include "platform/AppResources.h"
#include "session/AuthStore.h"
#include "ui/PageIcons.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Sidebar::Sidebar(FrameServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    FrameNavigation &navigation = services.navigation;
    // Each of these signals leads to a full rebuild, which also marks the new current entry and
    // recolours every icon.
    connect(&navigation, &FrameNavigation::menuChanged, this, &Sidebar::rebuild);
    connect(&navigation, &FrameNavigation::currentPageChanged, this, &Sidebar::rebuild);
    connect(&navigation, &FrameNavigation::sidebarCollapsedChanged, this, &Sidebar::rebuild);
    connect(&services.auth, &AuthStore::userChanged, this, &Sidebar::rebuild);
    connect(&services.theme, &Theme::changed, this, &Sidebar::rebuild);
    rebuild();
}

void Sidebar::rebuild()
{
    const bool collapsed = m_services.navigation.sidebarCollapsed();
    setFixedWidth(collapsed ? collapsedWidth : expandedWidth);
    // deleteLater rather than delete, because rebuild can run inside the click handler of a button
    // in the old content, and that button must outlive the delivery of its signal.
    if (m_content)
        m_content->deleteLater();
    // The old content stays in m_layout until it is deleted, and its deletion removes it from the
    // layout. m_content must be set before the three parts below, which use it as their parent.
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(createTopBar(collapsed));
    layout->addWidget(createMenu(collapsed), 1);
    layout->addWidget(createBottom(collapsed));
    m_layout->addWidget(m_content);
}

QWidget *Sidebar::createTopBar(bool collapsed)
{
    auto *bar = new QWidget(m_content);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 4);
    if (!collapsed) {
        auto *logo = new QLabel(bar);
        logo->setPixmap(AppResources::windowIcon().pixmap(32, 32));
        layout->addWidget(logo);
        auto *brand = new QLabel(QStringLiteral("SpinWell"), bar);
        brand->setObjectName(QStringLiteral("sidebarBrand"));
        layout->addWidget(brand);
        layout->addStretch();
    }
    auto *toggle = new QToolButton(bar);
    toggle->setObjectName(QStringLiteral("collapseButton"));
    const Theme &theme = m_services.theme;
    toggle->setIcon(
        SvgIcons::icon(collapsed ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"),
                       theme.color(QStringLiteral("muted-foreground"))));
    toggle->setToolTip(collapsed ? tr("Expandir menu") : tr("Ocultar menu"));
    connect(toggle, &QToolButton::clicked, this,
            [this, collapsed] { m_services.navigation.setSidebarCollapsed(!collapsed); });
    layout->addWidget(toggle);
    return bar;
}

QWidget *Sidebar::createMenu(bool collapsed)
{
    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("menuScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *menu = new QWidget;
    menu->setObjectName(QStringLiteral("menu"));
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    const FrameNavigation &navigation = m_services.navigation;
    const Theme &theme = m_services.theme;
    const QStringList visible = navigation.visiblePages();
    for (const MenuGroup &group : navigation.menu()) {
        // Collapsed, the 80 px width leaves no room for group titles, so only icons show.
        if (!collapsed) {
            auto *title = new QLabel(group.title.toUpper(), menu);
            title->setObjectName(QStringLiteral("menuGroup"));
            layout->addWidget(title);
        }
        for (const MenuEntry &entry : group.entries) {
            // An entry is current when its label equals the current page name, since page names
            // double as menu labels.
            const bool current = entry.label == navigation.currentPage();
            auto *button = new QPushButton(menu);
            button->setObjectName(QStringLiteral("menuEntry"));
            button->setProperty("current", current);
            button->setProperty("page", entry.label);
            button->setFlat(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setIcon(SvgIcons::icon(
                m_services.icons.iconFor(entry.label),
                theme.color(current ? QStringLiteral("primary-foreground") : QStringLiteral("foreground"))));
            button->setText(collapsed ? QString() : entry.label);
            const qsizetype position = visible.indexOf(entry.label);
            // Only the first nine visible pages get a hint: position 0 gives "Ctrl 1", and
            // position 9 or a missing page (-1) gives none.
            const QString hint = position >= 0 && position < 9 ? tr("Ctrl %1").arg(position + 1) : QString();
            // Collapsed buttons have no text, so their tooltip carries the label plus any hint;
            // expanded buttons show only the hint.
            button->setToolTip(
                collapsed ? (hint.isEmpty() ? entry.label : entry.label + QStringLiteral(" — ") + hint)
                          : hint);
            // The page name is copied into the lambda. pageChosen lets the shell close the
            // slide-in after navigating.
            connect(button, &QPushButton::clicked, this, [this, page = entry.label] {
                m_services.navigation.navigate(page);
                Q_EMIT pageChosen();
            });
            layout->addWidget(button);
        }
    }
    layout->addStretch();
    scroll->setWidget(menu);
    return scroll;
}

QWidget *Sidebar::createBottom(bool collapsed)
{
    auto *bottom = new QWidget(m_content);
    // Collapsed, the two buttons stack vertically in the narrow width; expanded, they sit side by
    // side.
    auto *layout = collapsed ? static_cast<QBoxLayout *>(new QVBoxLayout(bottom))
                             : static_cast<QBoxLayout *>(new QHBoxLayout(bottom));
    layout->setContentsMargins(0, 8, 0, 0);
    const Theme &theme = m_services.theme;
    const QString name = m_services.auth.userName();

    m_userButton = new QToolButton(bottom);
    m_userButton->setObjectName(QStringLiteral("userButton"));
    // The first letter of the name, uppercased, or "U" when the name is empty.
    const QString initial = name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
    m_userButton->setText(collapsed
                              ? initial
                              : initial + QStringLiteral("   ") + (name.isEmpty() ? tr("Usuário") : name) +
                                    QStringLiteral("\n      ") + tr("Ver perfil"));
    m_userButton->setToolButtonStyle(collapsed ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    if (!collapsed)
        m_userButton->setIcon(
            SvgIcons::icon(QStringLiteral("chevron-up"), theme.color(QStringLiteral("muted-foreground"))));
    // Right-to-left direction moves the chevron icon to the right of the text.
    m_userButton->setLayoutDirection(Qt::RightToLeft);
    m_userButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_userButton, &QToolButton::clicked, this, &Sidebar::openUserMenu);

    auto *themeButton = new QToolButton(bottom);
    themeButton->setObjectName(QStringLiteral("themeButton"));
    const bool dark = theme.isDark();
    themeButton->setIcon(SvgIcons::icon(dark ? QStringLiteral("sun") : QStringLiteral("moon"),
                                        theme.color(QStringLiteral("foreground"))));
    themeButton->setToolTip(collapsed ? (dark ? tr("Tema claro") : tr("Tema escuro"))
                                      : (dark ? tr("Modo claro") : tr("Modo escuro")));
    // Toggling the store leads to Theme::changed, which rebuilds this sidebar with the other icon.
    connect(themeButton, &QToolButton::clicked, this, [this] { m_services.theme.store().toggle(); });

    if (collapsed) {
        layout->addWidget(themeButton, 0, Qt::AlignHCenter);
        layout->addWidget(m_userButton, 0, Qt::AlignHCenter);
    } else {
        layout->addWidget(m_userButton, 1);
        layout->addWidget(themeButton);
    }
    return bottom;
}

void Sidebar::openUserMenu()
{
    // The pop-up is parented to the sidebar and deletes itself on close, so no pointer to it is
    // kept.
    auto *menu = new UserMenu(m_services, m_services.navigation.sidebarCollapsed(), this);
    menu->adjustSize();
    const QPoint anchor = m_userButton->mapToGlobal(QPoint(0, 0));
    // Places the menu's bottom edge 4 px above the user button: with the button's top at global y
    // 900 and a menu 120 px tall, y is 776.
    menu->move(anchor.x(), anchor.y() - menu->height() - 4);
    menu->show();
}
