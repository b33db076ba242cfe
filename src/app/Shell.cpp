/*
 * Assembles the signed-in frame and keeps its floating parts in place. The constructor lays the
 * sidebar beside a column holding the header, the connection notice and the page host, capped at
 * maxColumnWidth. The backdrop and the guide button are then added as free children over that
 * layout. Navigation drives the page host through currentPageChanged. resizeEvent switches narrow
 * mode below narrowBelow and moves the overlays. In narrow mode the sidebar leaves the layout and
 * appears only as a slide-in over the backdrop: the header's menu button opens it, and a page
 * choice, a navigation or a press on the backdrop closes it.
 */
#include "app/Shell.h"

#include "app/ConnectionNotice.h"
#include "app/FrameNavigation.h"
#include "app/FrameServices.h"
#include "app/GlobalShortcuts.h"
#include "app/Header.h"
#include "app/PageHost.h"
#include "app/PageRegistry.h"
#include "app/QuickGuide.h"
#include "app/ShortcutsDialog.h"
#include "app/Sidebar.h"
#include "pages/ScreenContext.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

Shell::Shell(FrameServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("frameRoot"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_sidebar = new Sidebar(services, this);
    layout->addWidget(m_sidebar);

    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    m_header = new Header(services, this);
    main->addWidget(m_header);
    // Over the page, not over the menu: the menu still works offline.
    main->addWidget(new ConnectionNotice(services.reach, services.theme, services.localCopy, this));
    FrameNavigation &navigation = services.navigation;
    // The factory builds each screen's ScreenContext when it is needed. Screens navigate only
    // through the wrapped callback, and the list state is looked up by page name. services is
    // captured by reference, so it must outlive the page host.
    m_pageHost = new PageHost(
        services.pages, services.auth,
        [&services](const QString &page) {
            FrameNavigation &frameNavigation = services.navigation;
            return ScreenContext{
                [&frameNavigation](const QString &target) { frameNavigation.navigate(target); },
                services.auth,
                services.notifications,
                services.theme,
                services.toaster,
                services.listState(page),
                services.icons};
        },
        services.reloadInterface, this);
    m_pageHost->setMaximumWidth(maxColumnWidth);
    auto *column = new QHBoxLayout;
    // The bottom margin keeps the floating guide button clear of the page's
    // last row of controls (a list's page buttons sit in that corner).
    column->setContentsMargins(24, 24, 24, guideButtonClearance);
    column->addWidget(m_pageHost);
    main->addLayout(column, 1);
    layout->addLayout(main, 1);

    m_backdrop = new QWidget(this);
    m_backdrop->setObjectName(QStringLiteral("backdrop"));
    m_backdrop->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 90);"));
    // The shell filters the backdrop's events; eventFilter turns a press on it into closing the
    // slide-in.
    m_backdrop->installEventFilter(this);
    m_backdrop->hide();

    m_guideButton = new QToolButton(this);
    m_guideButton->setObjectName(QStringLiteral("quickGuideButton"));
    m_guideButton->setFixedSize(48, 48);
    m_guideButton->setIconSize(QSize(22, 22));
    m_guideButton->setToolTip(tr("Atalhos de Teclado"));
    connect(m_guideButton, &QToolButton::clicked, this, &Shell::toggleQuickGuide);
    const auto paintGuideButton = [this] {
        m_guideButton->setIcon(SvgIcons::icon(
            QStringLiteral("keyboard"), m_services.theme.color(QStringLiteral("primary-foreground")), 22));
    };
    // The icon's colour comes from the current theme, so it is painted again on every theme
    // change.
    connect(&services.theme, &Theme::changed, this, paintGuideButton);
    paintGuideButton();

    connect(&navigation, &FrameNavigation::currentPageChanged, this, [this](const QString &page) {
        // Closing first means a navigation started from the slide-in also dismisses it; in wide
        // mode the call does nothing.
        setSlideInOpen(false);
        m_pageHost->show(page);
    });
    connect(m_sidebar, &Sidebar::pageChosen, this, [this] { setSlideInOpen(false); });
    connect(m_header, &Header::menuRequested, this, [this] { setSlideInOpen(true); });
    connect(m_header, &Header::correctRequested, this, [this](const QByteArray &key) {
        if (m_services.correctWrite)
            m_services.correctWrite(key);
    });
    new GlobalShortcuts(this, navigation, [this] { toggleHelp(); });

    // Shows the page that is already current, since the connection above only catches changes made
    // after it.
    m_pageHost->show(navigation.currentPage());
}

void Shell::toggleHelp()
{
    // QPointer turns null when the dialog deletes itself on close. A call while it is open
    // therefore closes it, and the next call builds a new one.
    if (m_help) {
        m_help->close();
        return;
    }
    m_help = new ShortcutsDialog(m_services.navigation.visiblePages(), this);
    m_help->adjustSize();
    const QPoint center = mapToGlobal(rect().center());
    // Centres the dialog on the shell: with the centre at global (700, 450) and a 560×600 dialog,
    // it moves to (420, 150).
    m_help->move(center - QPoint(m_help->width() / 2, m_help->height() / 2));
    m_help->show();
}

bool Shell::isHelpOpen() const
{
    return !m_help.isNull() && m_help->isVisible();
}

void Shell::toggleQuickGuide()
{
    if (m_guide) {
        m_guide->close();
        return;
    }
    m_guide = new QuickGuide(this);
    m_guide->adjustSize();
    const QPoint corner = m_guideButton->mapToGlobal(QPoint(m_guideButton->width(), 0));
    // The guide's right edge lines up with the button's right edge, 8 px above it. With the
    // button's top-right corner at (1248, 800) and a 300×250 guide, it moves to (948, 542).
    m_guide->move(corner.x() - m_guide->width(), corner.y() - m_guide->height() - 8);
    m_guide->show();
}

void Shell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // setNarrow runs first so that layoutOverlays already sees the new mode when it sizes the
    // sidebar.
    setNarrow(width() < narrowBelow);
    layoutOverlays();
}

bool Shell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_backdrop && event->type() == QEvent::MouseButtonPress) {
        setSlideInOpen(false);
        // Returning true consumes the press, so nothing under the backdrop receives it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Shell::layoutOverlays()
{
    // Keeps the button 24 px from the bottom-right corner. raise keeps it above the widgets in the
    // layout.
    m_guideButton->move(width() - m_guideButton->width() - 24, height() - m_guideButton->height() - 24);
    m_guideButton->raise();
    m_backdrop->setGeometry(rect());
    // In narrow mode the sidebar is outside the layout, so it is given the full height at the left
    // edge by hand.
    if (m_narrow)
        m_sidebar->setGeometry(0, 0, m_sidebar->width(), height());
}

void Shell::setNarrow(bool narrow)
{
    // Repeated calls with the same mode return here, so the sidebar is never removed from or
    // inserted into the layout twice.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // The cast holds because the constructor installed a QHBoxLayout on this widget.
    auto *box = static_cast<QHBoxLayout *>(layout());
    if (narrow) {
        box->removeWidget(m_sidebar);
        m_sidebar->hide();
    } else {
        // Leaving narrow mode with the slide-in open would leave the backdrop showing, so it is
        // hidden. Inserting at index 0 puts the sidebar back left of the main column.
        m_backdrop->hide();
        box->insertWidget(0, m_sidebar);
        m_sidebar->show();
    }
    m_header->setMenuButtonVisible(narrow);
}

void Shell::setSlideInOpen(bool open)
{
    // In wide mode the sidebar belongs to the layout and there is no slide-in to open or close.
    if (!m_narrow)
        return;
    m_backdrop->setVisible(open);
    m_sidebar->setVisible(open);
    if (open) {
        // Geometry is set before raising. The sidebar is raised after the backdrop so that it sits
        // above it.
        layoutOverlays();
        m_backdrop->raise();
        m_sidebar->raise();
    }
}
