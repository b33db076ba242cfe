/*
 * Builds the price-table card and keeps it in step with the order form. The constructor lays out a
 * titled card with a loading hint, an empty rows layout and a button group, and the group's clicks
 * go to the form's chooseTabela. Each call to refresh reads the form's tables, loading flag and
 * chosen code. It redraws the rows only when the list of table codes differs from the one last
 * drawn; otherwise it only updates which button is checked and enabled.
 */
#include "pages/novoPedido/TabelasCard.h"

#include "pages/novoPedido/EntryCard.h"
#include "pages/novoPedido/NovoPedidoForm.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TabelasCard::TabelasCard(NovoPedidoForm &form, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
{
    QVBoxLayout *body = nullptr;
    // body starts out null and everything below is added to it, so this call has to set it to the
    // card's inner layout before any other use.
    m_tabelasCard = EntryCard::card(this, {}, body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_tabelasCard);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(tr("Tabela de Preços"), m_tabelasCard);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    m_tabelasLoading = new QLabel(tr("Carregando..."), m_tabelasCard);
    m_tabelasLoading->setObjectName(QStringLiteral("hint"));
    head->addWidget(title);
    head->addStretch();
    head->addWidget(m_tabelasLoading);
    body->addLayout(head);
    m_tabelasRows = new QVBoxLayout;
    body->addLayout(m_tabelasRows);
    m_tabelasGroup = new QButtonGroup(m_tabelasCard);
    // idClicked delivers the id given to addButton in refresh, which is codTabelacao, so the form
    // receives the table's code rather than a row position.
    connect(m_tabelasGroup, &QButtonGroup::idClicked, this, [this](int cod) { m_form.chooseTabela(cod); });
}

void TabelasCard::refresh()
{
    const QList<ClienteTabelacao> &tabelas = m_form.tabelas();
    // The whole card is hidden while the customer has no tables; the loading hint is shown or
    // hidden on its own.
    setVisible(!tabelas.isEmpty());
    m_tabelasLoading->setVisible(m_form.isTabelaLoading());
    QList<int> codes;
    for (const ClienteTabelacao &tabela : tabelas)
        codes << tabela.codTabelacao;
    // Only the codes, in their order, are compared, so a list with the same codes keeps the rows
    // already drawn and only the checks below run.
    if (codes != m_tabelasShown) {
        // The customer's tables changed: a new customer, so the rows are drawn again.
        m_tabelasShown = codes;
        // The buttons leave the group before their widgets are deleted below, so the group keeps
        // no pointers to deleted buttons.
        for (QAbstractButton *button : m_tabelasGroup->buttons()) {
            m_tabelasGroup->removeButton(button);
        }
        // takeAt(0) until it returns null empties the layout; deleting a row widget also deletes
        // the radio button and labels parented to it.
        while (QLayoutItem *item = m_tabelasRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const ClienteTabelacao &tabela : tabelas) {
            // A table without a description is shown by its code, e.g. code 7 gives "Tabelação
            // #7".
            const QString name = tabela.desTabelacao.isEmpty() ? tr("Tabelação #%1").arg(tabela.codTabelacao)
                                                               : tabela.desTabelacao;
            auto *row = new QWidget(m_tabelasCard);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *choice = new QRadioButton(name, row);
            // With a single table there is nothing to choose, so its button is disabled, and the
            // loop at the end leaves that state alone.
            choice->setEnabled(tabelas.size() > 1);
            m_tabelasGroup->addButton(choice, tabela.codTabelacao);
            line->addWidget(choice);
            // Only the exact flag "Y" marks the default table and adds the "padrão" hint.
            if (tabela.flgPadrao == u"Y") {
                auto *padrao = new QLabel(tr("padrão"), row);
                padrao->setObjectName(QStringLiteral("hint"));
                line->addWidget(padrao);
            }
            line->addStretch();
            const QString tipo = tabela.flgTipo.toUpper();
            auto *pill = new QLabel(tipo, row);
            // The type is upper-cased first, so "c", "C", "credito" and "CREDITO" all get the
            // first background colour, and every other type gets the second.
            const bool credito = tipo == u"C" || tipo == u"CREDITO";
            pill->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 1px 8px; font-size: 11px; "
                                               "font-weight: 600; color: white; background: %1;")
                                    .arg(credito ? QStringLiteral("#2563eb") : QStringLiteral("#6b7280")));
            line->addWidget(pill);
            m_tabelasRows->addWidget(row);
        }
    }
    // Runs on every refresh, whether or not the rows were redrawn, so the checked button follows
    // the form's current codTabelacao.
    for (QAbstractButton *button : m_tabelasGroup->buttons()) {
        const int cod = m_tabelasGroup->id(button);
        button->setChecked(m_form.codTabelacao() == cod);
        // The choices are disabled while a table loads. The check is kept to lists of two or more
        // tables, so a lone table's button stays disabled.
        if (tabelas.size() > 1)
            button->setEnabled(!m_form.isTabelaLoading());
    }
}
