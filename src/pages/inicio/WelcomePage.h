#pragma once

#include "pages/ScreenContext.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QWidget;

// The page "Início" for users without the dashboard: a welcome, what the
// system does and shortcuts to the pages the user may open.
class WelcomePage final : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePage(const ScreenContext &context, QWidget *parent = nullptr);
    ~WelcomePage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeShortcuts();

    ScreenContext m_context;
    QLabel *m_hello;
    QWidget *m_access;
    QGridLayout *m_grid;
    QList<QWidget *> m_buttons;
    QWidget *m_noAccess;
    int m_columns = 0;
};
