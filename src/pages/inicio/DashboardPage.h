/*
 * Declares the dashboard page widget. It receives its data service through the Services struct and
 * owns a DashboardModel and a RecentOrdersModel as Qt children. model() and recentOrders() expose
 * the model and the orders table. The show and hide overrides start and stop the model's periodic
 * refresh, and the event filter watches the table so its columns can be refitted.
 */
#pragma once

#include "pages/ScreenContext.h"

#include <QWidget>

class DashboardModel;
class DashboardService;
class IconLabel;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;
class RecentOrdersModel;

// The page "Dashboard": a greeting, the month's figures, the latest orders
// and shortcuts to the daily tasks, refreshed every minute while shown.
class DashboardPage final : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        // Held by reference and handed on to the model, so the service must outlive the page.
        DashboardService &dashboard;
    };

    DashboardPage(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~DashboardPage() override;

    DashboardModel &model() { return *m_model; }
    QTableView *recentOrders() const { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void fitColumns();
    void rebuildShortcuts();

    ScreenContext m_context;
    DashboardModel *m_model;
    RecentOrdersModel *m_orders;
    IconLabel *m_greeting;
    IconLabel *m_since;
    QPushButton *m_refresh;
    QFrame *m_errorBox;
    QLabel *m_errorText;
    QList<QLabel *> m_figures;
    QLabel *m_badge;
    QStackedWidget *m_ordersStack;
    QTableView *m_table;
    QWidget *m_shortcutsBox;
    QGridLayout *m_shortcuts;
    QLabel *m_monthLine;
};
