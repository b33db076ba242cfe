/*
 * Customer section of the order entry: a SearchSelect whose options come from ClienteService
 * (first page of 30, ordered by description), a new-customer button, and a strip that describes
 * the chosen customer and its price table. The picker's and buttons' signals are forwarded as
 * picked, removeRequested and createRequested without acting on the form. refresh reads the form's
 * customer, table, loading flags and mayAdd, so it must be called after any of those change.
 */
#include "pages/novoPedido/ClienteCard.h"

#include "components/SearchSelect.h"
#include "pages/novoPedido/EntryCard.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "services/ClienteService.h"
#include "services/Masks.h"
#include "ui/IconLabel.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// "Código: 12 • Doc: 123.456.789-09", each part only when known.
QString optionDetails(const ItemFiltro &item)
{
    // Digits are pulled out of details: 11 are shown with the CPF mask, 14 with the CNPJ mask, and
    // any other count as bare digits.
    QStringList parts;
    if (!item.code.isEmpty())
        parts << QObject::tr("Código: ") + item.code;
    const QString digits = Masks::digitsOf(item.details);
    if (!digits.isEmpty()) {
        const QString doc = digits.size() == 11 ? Masks::cpf(digits) : digits.size() == 14 ? Masks::cnpj(digits) : digits;
        parts << QObject::tr("Doc: ") + doc;
    }
    return parts.join(QStringLiteral(" • "));
}

QString initials(const QString &nome)
{
    // Splitting on spaces with SkipEmptyParts ignores repeated spaces; the first letters of the
    // first two words are upper-cased, so "maria  da silva" gives "MD", one word gives one letter
    // and an empty name an empty badge.
    const QStringList words = nome.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        letters += words.at(i).left(1).toUpper();
    return letters;
}
} // namespace

ClienteCard::ClienteCard(NovoPedidoForm &form, ClienteService &clientes, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = EntryCard::card(this, tr("Dados do Cliente"), body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *row = new QHBoxLayout;
    m_picker = new SearchSelect(
        theme,
        [clientes = &clientes](QString text) -> QCoro::Task<SelectOptions> {
            const QList<ItemFiltro> rows =
                co_await clientes->queryForFilter(text, 1, 30, QStringLiteral("description asc"));
            SelectOptions options;
            for (const ItemFiltro &item : rows) {
                // Rows with neither a record id nor a code are left out of the options.
                if (!item.recordId && item.code.isEmpty())
                    continue;
                options.append({item.value(), item.description, {}, optionDetails(item)});
            }
            co_return options;
        },
        frame);
    m_picker->setPlaceholder(tr("Buscar cliente por nome, CPF ou telefone..."));
    m_picker->setSearchPlaceholder(tr("Buscar por nome, código ou documento..."));
    row->addWidget(m_picker, 1);
    m_novoCliente = new QToolButton(frame);
    m_novoCliente->setIcon(SvgIcons::icon(QStringLiteral("user-plus"), theme.color(QStringLiteral("primary")), 18));
    m_novoCliente->setToolTip(tr("Novo cliente"));
    m_novoCliente->setAccessibleName(tr("Novo cliente"));
    m_novoCliente->setMinimumSize(36, 36);
    row->addWidget(m_novoCliente);
    body->addLayout(row);

    m_strip = new QFrame(frame);
    m_strip->setObjectName(QStringLiteral("clienteStrip"));
    m_strip->setStyleSheet(QStringLiteral("QFrame#clienteStrip { background: rgba(59,130,246,0.08); border-radius: 8px; }"));
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(10, 8, 10, 8);
    m_badge = new QLabel(m_strip);
    m_badge->setFixedSize(40, 40);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setStyleSheet(QStringLiteral("border-radius: 20px; color: white; font-weight: 700; background: %1;")
                               .arg(theme.color(QStringLiteral("primary")).name()));
    strip->addWidget(m_badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_nome = new QLabel(m_strip);
    m_nome->setObjectName(QStringLiteral("clienteNome"));
    m_nome->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_contato = new QLabel(m_strip);
    m_contato->setObjectName(QStringLiteral("hint"));
    m_precos = new IconLabel(theme, {}, QStringLiteral("primary"), IconLabel::Side::Before, m_strip);
    m_precos->setObjectName(QStringLiteral("clientePrecos"));
    texts->addWidget(m_nome);
    texts->addWidget(m_contato);
    texts->addWidget(m_precos);
    strip->addLayout(texts, 1);
    auto *remove = new QToolButton(m_strip);
    remove->setIcon(SvgIcons::icon(QStringLiteral("x"), theme.color(QStringLiteral("muted-foreground")), 16));
    remove->setToolTip(tr("Remover cliente"));
    remove->setAccessibleName(tr("Remover cliente"));
    remove->setAutoRaise(true);
    strip->addWidget(remove, 0, Qt::AlignTop);
    body->addWidget(m_strip);

    // Only the value is forwarded; the label argument is dropped.
    connect(m_picker, &SearchSelect::picked, this,
            [this](const QString &value, const QString &) { Q_EMIT picked(value); });
    connect(m_picker, &SearchSelect::cleared, this, &ClienteCard::removeRequested);
    connect(m_picker, &SearchSelect::createRequested, this, &ClienteCard::createRequested);
    connect(remove, &QToolButton::clicked, this, &ClienteCard::removeRequested);
    // The button asks for a customer with no name; a request from the picker passes on what it
    // carries.
    connect(m_novoCliente, &QToolButton::clicked, this, [this] { Q_EMIT createRequested({}); });
}

void ClienteCard::refresh()
{
    const bool hasCliente = m_form.cliente().has_value();
    // The picker stays enabled once a customer is chosen, even without mayAdd.
    m_picker->setEnabled(m_form.mayAdd() || hasCliente);
    m_novoCliente->setEnabled(m_form.mayAdd());
    // The selection is set only when the picker shows a different code, so each refresh does not
    // reselect the same customer.
    if (hasCliente && m_picker->value() != QString::number(m_form.cliente()->codCliente))
        m_picker->setSelection(QString::number(m_form.cliente()->codCliente), m_form.cliente()->nome);
    refreshStrip();
}

void ClienteCard::refreshStrip()
{
    const std::optional<Cliente> &cliente = m_form.cliente();
    m_strip->setVisible(cliente.has_value());
    if (!cliente)
        return;
    m_badge->setText(initials(cliente->nome));
    m_nome->setText(cliente->nome);
    // Contact prefers the mobile, then the phone, else a dash; an email is appended when present.
    QString contato = !cliente->celular.isEmpty()    ? cliente->celular
                      : !cliente->telefone.isEmpty() ? cliente->telefone
                                                     : QStringLiteral("—");
    if (!cliente->email.isEmpty())
        contato += QStringLiteral(" • ") + cliente->email;
    m_contato->setText(contato);
    // The table's icon shows only when a table is loaded and nothing is loading; loading text wins
    // over the table name, which wins over default prices.
    const bool tabela = !m_form.isTabelaLoading() && !m_form.isClienteLoading() && m_form.tabela();
    m_precos->setIcon(tabela ? QStringLiteral("clipboard-list") : QString());
    if (m_form.isTabelaLoading() || m_form.isClienteLoading())
        m_precos->setText(tr("Carregando tabela de preços..."));
    else if (m_form.tabela())
        m_precos->setText(tr("Tabela: ") + m_form.tabela()->desTabelacao);
    else
        m_precos->setText(tr("Usando preços padrão"));
}
