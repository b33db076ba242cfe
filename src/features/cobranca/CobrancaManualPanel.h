/*
 * Declares the manual registration panel. It holds the flow and the theme by reference, so both
 * must outlive it. Its refresh must be called on every flow change, because the panel does not
 * listen to the flow itself.
 */
#pragma once

#include <QWidget>

class CobrancaFlow;
class CustomSelect;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;
class Theme;

// The registration by hand: card type, installments and brand, the cash change, a note.
class CobrancaManualPanel final : public QWidget
{
    Q_OBJECT

public:
    CobrancaManualPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent = nullptr);

    void refresh();

private:
    // Every widget state is read from this flow in refresh.
    CobrancaFlow &m_flow;
    Theme &m_theme;
    QLabel *m_manualIcon = nullptr;
    QLabel *m_manualAmount = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_instruction = nullptr;
    QWidget *m_cardBox = nullptr;
    QPushButton *m_debito = nullptr;
    QPushButton *m_credito = nullptr;
    QWidget *m_installmentsRow = nullptr;
    CustomSelect *m_installments = nullptr;
    CustomSelect *m_brand = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_manualError = nullptr;
    QLabel *m_waiting = nullptr;
    QPushButton *m_confirm = nullptr;
    Spinner *m_confirmBusy = nullptr;
};
