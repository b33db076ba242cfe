#pragma once

#include <QWidget>

class CobrancaFlow;
class QLabel;
class QPushButton;
class StatusTag;
class Theme;

// The outcome: approved with its figures, or not done.
class CobrancaResultadoPanel final : public QWidget
{
    Q_OBJECT

public:
    CobrancaResultadoPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent = nullptr);

    // "Imprimir Recibo" is offered after an approval.
    void setPrintable(bool printable);
    // Enter: print when offered, else finish.
    void activateDefault();
    void refresh();

Q_SIGNALS:
    void printRequested();
    void finishRequested();

private:
    CobrancaFlow &m_flow;
    Theme &m_theme;
    bool m_printable = false;
    QLabel *m_resultIcon = nullptr;
    QLabel *m_resultHeading = nullptr;
    StatusTag *m_resultBadge = nullptr;
    QLabel *m_resultTable = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_finish = nullptr;
};
