#pragma once

#include <QWidget>
#include <QHash>

class QVBoxLayout;
class PedidoDetailsForm;
class QPushButton;
class Theme;

// The "Timeline" tab: one card per change type, each with its history on demand.
class PedidoTimelineTab final : public QWidget
{
    Q_OBJECT

public:
    PedidoTimelineTab(PedidoDetailsForm &form, Theme &theme, QWidget *parent = nullptr);

    void populate();
    // Shows each opened history as the form holds it.
    void refresh();

private:
    void refreshHistory(const QString &tipo);

    PedidoDetailsForm &m_form;
    Theme &m_theme;
    QVBoxLayout *m_layout = nullptr;
    QHash<QString, QPushButton *> m_historyButtons;
    QHash<QString, QVBoxLayout *> m_historyAreas;
};
