#pragma once

#include <QWidget>

class AuthStore;
class PageRegistry;
class QStackedLayout;
struct ScreenContext;

// The area of the current screen. It builds the page's screen (a spinner with
// "Carregando..." stands in meanwhile), shows a placeholder for pages not
// built yet and the start page for pages the user may not open, and follows
// the permissions while a page is on screen: a right lost puts the start page
// in its place, a right gained puts the page back. A failure
// while building or drawing a screen trips the page error box, which stays
// until the interface is reloaded.
class PageHost final : public QWidget
{
    Q_OBJECT

public:
    PageHost(const PageRegistry &registry, const AuthStore &store,
             std::function<ScreenContext(const QString &page)> context, std::function<void()> reloadInterface,
             QWidget *parent = nullptr);

    void show(const QString &page);
    void fail(const QString &message);
    bool hasFailed() const { return m_failed; }
    QWidget *currentScreen() const { return m_screen; }

private:
    // The page shown for a requested one, as the permissions stand.
    QString shownFor(const QString &page) const;
    void permissionsChanged();
    void replace(QWidget *widget);
    QWidget *placeholder(const QString &name);
    QWidget *loading();
    QWidget *errorBox();

    const PageRegistry &m_registry;
    const AuthStore &m_store;
    std::function<ScreenContext(const QString &page)> m_context;
    std::function<void()> m_reload;
    QStackedLayout *m_stack;
    QWidget *m_screen = nullptr;
    QString m_requested;
    QString m_shown;
    bool m_failed = false;
    int m_generation = 0;
};
