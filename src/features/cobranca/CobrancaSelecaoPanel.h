/*
 * Declares the first charge screen, which keeps the flow and theme by reference and its method
 * buttons in pairs so refresh can redraw them from the flow.
 */
#pragma once

#include "services/FormaPagamento.h"

#include <QList>
#include <QWidget>

class CobrancaFlow;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;
class Theme;

// The first screen: the amount, the credit and the method.
class CobrancaSelecaoPanel final : public QWidget
{
    Q_OBJECT

public:
    CobrancaSelecaoPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent = nullptr);

    void focusAmount();
    void refresh();

private:
    QPushButton *methodButton(FormaPagamento method, const QString &label, const QString &icon,
                              const QString &key, const QString &hue);

    CobrancaFlow &m_flow;
    Theme &m_theme;
    QLineEdit *m_amount = nullptr;
    QLabel *m_pendingLine = nullptr;
    QPushButton *m_saldo = nullptr;
    QWidget *m_saldoLoading = nullptr;
    // One pair per method button, appended by methodButton in creation order; the credit button is
    // not in it.
    QList<std::pair<FormaPagamento, QPushButton *>> m_methods;
    QLabel *m_selecaoError = nullptr;
    QPushButton *m_continue = nullptr;
    Spinner *m_continueBusy = nullptr;
};
