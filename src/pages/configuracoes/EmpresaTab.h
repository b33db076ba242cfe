/*
 * Declares the company tab widget, which owns its EmpresaForm as a child and keeps pointers to the
 * widgets that refresh() rewrites.
 */
#pragma once

#include "pages/configuracoes/EmpresaForm.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Toaster;

// The "Empresa" tab: the company's details, read-only without the edit right.
class EmpresaTab final : public QWidget
{
    Q_OBJECT

public:
    EmpresaTab(EmpresaConfigService &service, Toaster &toaster, bool canEdit, QWidget *parent = nullptr);

    EmpresaForm &form() { return *m_form; }
    void setCanEdit(bool canEdit);

private:
    QLineEdit *field(EmpresaForm::Field field, const QString &name, const QString &placeholder, int maxLength = 0);
    void refresh();
    QCoro::Task<> save();

    EmpresaForm *m_form;
    Toaster &m_toaster;
    // Set at construction and by setCanEdit, and read on every refresh.
    bool m_canEdit;
    QLabel *m_loading;
    QWidget *m_failure;
    QLabel *m_failureText;
    QWidget *m_card;
    QLabel *m_subtitle;
    QLabel *m_error;
    QList<std::pair<EmpresaForm::Field, QLineEdit *>> m_fields;
    QComboBox *m_uf;
    QPushButton *m_save;
};
