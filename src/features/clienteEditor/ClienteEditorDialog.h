#pragma once

#include "components/OutcomeReporter.h"
#include "features/clienteEditor/ClienteForm.h"
#include "services/Cliente.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class CustomSelect;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Spinner;
class Theme;
class CepService;
class ClienteService;
class TabelaPrecoService;

// The dialog in which customers are created and changed, in two steps:
// "Dados Pessoais" and "Endereços". It binds the widgets to a ClienteForm.
class ClienteEditorDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        std::optional<Cliente> cliente{};
        int initialStep = 1;
        QString prefillNome{};
        // Tells a save's outcome when the editor is gone by the time the server answers.
        std::optional<OutcomeReporter> reporter{};
    };

    ClienteEditorDialog(ClienteService &clientes, TabelaPrecoService &tabelasPreco, CepService &cep,
                        Theme &theme, const Options &options, QWidget *parent = nullptr);

    ClienteForm &form() { return *m_form; }

Q_SIGNALS:
    void succeeded(const QString &message);
    void failed(const QString &message);
    void waiting(const QString &message);
    void saved(const Cliente &cliente);

private:
    void rebuild();
    QWidget *buildStep1();
    QWidget *buildStep2();
    QWidget *buildTables();
    QWidget *buildAddress(int index);
    // The widgets of one address that its postal-code lookup changes.
    struct AddressWidgets
    {
        int id = 0;
        QLineEdit *cep = nullptr;
        QLabel *note = nullptr;
        Spinner *spinner = nullptr;
        QList<QLineEdit *> lockable; // read-only while the lookup's address holds
        QList<QWidget *> locks;      // the lock marks beside their labels
        QPushButton *unlock = nullptr;
        CustomSelect *uf = nullptr;
    };
    // A field's label with a lock mark, shown while the lookup's address holds.
    QWidget *lockableLabel(const QString &text, QWidget *parent, QList<QWidget *> &locks) const;
    void showCepState(const AddressWidgets &widgets, const ClienteForm::Address &address);
    void sync();
    QCoro::Task<> saveAndClose();
    QString structure() const;

    Theme &m_theme;
    ClienteForm *m_form;
    QLabel *m_subtitle;
    QLabel *m_banner;
    QLabel *m_step1Mark;
    QLabel *m_step2Mark;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_retry = nullptr;
    Spinner *m_saving = nullptr;
    QPushButton *m_save;
    QString m_structure;
    QList<std::pair<QLineEdit *, std::function<QString()>>> m_bindings;
    QList<AddressWidgets> m_addresses;
};
