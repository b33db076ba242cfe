#pragma once

#include "components/OutcomeReporter.h"
#include "pages/clientes/SaldoForm.h"

#include <QCoroTask>
#include <QDialog>

class CustomSelect;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;
class Theme;

// "Adicionar Saldo": tops up one customer's stored credit.
class SaldoDialog final : public QDialog
{
    Q_OBJECT

public:
    SaldoDialog(PagamentoService &pagamentos, Theme &theme, int codCliente, const QString &nome,
                QWidget *parent = nullptr);

    SaldoForm &form() { return *m_form; }
    // Where the outcome goes when the dialog is gone by the time the server answers.
    void setReporter(OutcomeReporter reporter) { m_reporter = std::move(reporter); }

Q_SIGNALS:
    void added();
    // A top-up that failed after the dialog was put away while it ran.
    void failedInBackground(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void refresh();
    QCoro::Task<> confirm();

    Theme &m_theme;
    SaldoForm *m_form;
    QLineEdit *m_amount;
    QList<std::pair<SaldoForm::Method, QPushButton *>> m_methods;
    QWidget *m_card;
    CustomSelect *m_cardType;
    CustomSelect *m_brand;
    QLabel *m_error;
    QLabel *m_waiting;
    QPushButton *m_close;
    QPushButton *m_confirm;
    Spinner *m_busy;
    bool m_putAway = false;
    std::optional<OutcomeReporter> m_reporter;
};
