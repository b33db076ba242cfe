/*
 * Builds and swaps the single widget shown in the page area. show() maps the requested page
 * through shownFor, then either puts up a placeholder at once or shows the loading screen and
 * calls the screen's factory on a zero-delay timer. A generation counter makes sure only the
 * latest request's build lands. replace() is the one path by which a widget enters the stacked
 * layout, and it disposes of the previous one. Once fail() has run, m_failed stops every later
 * show() and any queued build, so the error box stays.
 */
#include "app/PageHost.h"

#include "app/AppLog.h"
#include "app/PageRegistry.h"
#include "pages/ScreenContext.h"
#include "session/AuthStore.h"
#include "ui/Spinner.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

PageHost::PageHost(const PageRegistry &registry, const AuthStore &store,
                   std::function<ScreenContext(const QString &page)> context,
                   std::function<void()> reloadInterface, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_store(store)
    , m_context(std::move(context))
    , m_reload(std::move(reloadInterface))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("pageArea"));
    // Each user change re-runs the permission check against the last requested page.
    connect(&store, &AuthStore::userChanged, this, &PageHost::permissionsChanged);
}

// A page missing from the registry, or one with no required permission, passes through unchanged;
// the required permission is a pair handed to hasPermission as two arguments.
QString PageHost::shownFor(const QString &page) const
{
    const Screen *definition = m_registry.find(page);
    if (definition && definition->requiredPermission &&
        !m_store.hasPermission(definition->requiredPermission->first, definition->requiredPermission->second))
        return QStringLiteral("Início");
    return page;
}

void PageHost::permissionsChanged()
{
    // Nothing is rebuilt when the change leaves the same page shown, so a screen in use keeps its
    // state. Example: a requested page whose right is lost shows Início; once the right is
    // regained, shownFor returns the requested page, which differs from m_shown, so it is built
    // again.
    if (!m_requested.isEmpty() && shownFor(m_requested) != m_shown)
        show(m_requested);
}

void PageHost::show(const QString &page)
{
    // After a failure every request is ignored, including those from permission changes, so the
    // error box stays.
    if (m_failed)
        return;
    // The requested page is kept apart from the shown one so that a permission gained later can
    // bring it back.
    m_requested = page;
    const QString shown = shownFor(page);
    m_shown = shown;
    const Screen *definition = m_registry.find(shown);
    // A page with no registry entry or no factory gets its placeholder at once, with no spinner
    // and no deferred step.
    if (!definition || !definition->create) {
        replace(placeholder(shown));
        return;
    }

    // The screen is built on the next turn of the event loop, so the spinner
    // is drawn first; a newer request in the meantime wins.
    replace(loading());
    // Example: show(A) then show(B) before the loop turns; A's queued build sees generation 1
    // against 2 and does nothing.
    const int generation = ++m_generation;
    // The factory is copied into the lambda, so the queued build does not hold on to the Screen
    // pointer.
    const Screen::Factory create = definition->create;
    QTimer::singleShot(0, this, [this, generation, create, shown] {
        if (generation != m_generation || m_failed)
            return;
        // Only std::exception thrown by the context callback or the factory is caught; it becomes
        // the error box through fail().
        try {
            replace(create(m_context(shown)));
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
        }
    });
}

void PageHost::fail(const QString &message)
{
    // Every failure is logged, even repeated ones; only the first one changes the screen.
    qCWarning(lcApp) << "[ErrorBoundary] Caught error:" << message;
    if (m_failed)
        return;
    m_failed = true;
    // Bumping the generation voids any build still queued, so it cannot replace the error box.
    ++m_generation;
    replace(errorBox());
}

// The old widget leaves the layout now but is deleted only once control returns to the event loop,
// so it stays valid for any code of its own still running.
void PageHost::replace(QWidget *widget)
{
    if (m_screen) {
        m_stack->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = widget;
    // The stack only ever holds one widget, the current screen.
    m_stack->addWidget(widget);
    m_stack->setCurrentWidget(widget);
}

QWidget *PageHost::placeholder(const QString &name)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(name, page);
    heading->setObjectName(QStringLiteral("placeholderHeading"));
    layout->addWidget(heading);
    // The name is HTML-escaped because the label is forced to rich text.
    auto *text = new QLabel(tr("Conteúdo da página <b>%1</b> aqui...").arg(name.toHtmlEscaped()), page);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QWidget *PageHost::loading()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageLoading"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new Spinner(32, page), 0, Qt::AlignHCenter);
    auto *text = new QLabel(tr("Carregando..."), page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QWidget *PageHost::errorBox()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("pageError"));
    auto *boxLayout = new QVBoxLayout(box);
    auto *title = new QLabel(tr("Erro ao carregar página"), box);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    boxLayout->addWidget(title);
    auto *text =
        new QLabel(tr("Houve um problema ao carregar esta página. Tente recarregar o aplicativo."), box);
    text->setWordWrap(true);
    boxLayout->addWidget(text);
    auto *reload = new QPushButton(tr("Recarregar"), box);
    reload->setObjectName(QStringLiteral("reloadButton"));
    // The button only calls the reload callback given at construction; nothing in the host ever
    // clears m_failed.
    connect(reload, &QPushButton::clicked, this, [this] { m_reload(); });
    boxLayout->addWidget(reload, 0, Qt::AlignLeft);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}
