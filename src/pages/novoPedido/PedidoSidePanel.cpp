/*
 * Builds the side column of the new-order screen from three cards: the dates, collection or
 * delivery with its address, and the payment status. It keeps these in step with NovoPedidoForm in
 * both directions. User actions write straight into the form, while refresh reads the form back
 * and sets each widget only where it differs. The icons are drawn again on every theme change. The
 * form and the theme are held by reference and must outlive the panel.
 */
#include "pages/novoPedido/PedidoSidePanel.h"

#include "components/CustomSelect.h"
#include "components/DatePickerField.h"
#include "pages/novoPedido/EntryCard.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Joins the non-empty parts into one line, with a star first for the default address. For example,
// "Rua A, 10", "Centro", "Recife", "PE" and "50000-000" give "Rua A, 10 - Centro - Recife / PE -
// CEP 50000-000". Each missing part drops together with its separator.
QString enderecoLabel(const Endereco &endereco)
{
    QStringList parts;
    if (endereco.flgEnderecoPadrao == u"Y")
        parts << QStringLiteral("★");
    if (!endereco.logradouro.isEmpty())
        parts << endereco.logradouro;
    if (!endereco.bairro.isEmpty())
        parts << QStringLiteral("- ") + endereco.bairro;
    if (!endereco.cidade.isEmpty())
        parts << QStringLiteral("- ") + endereco.cidade;
    if (!endereco.uf.isEmpty())
        parts << QStringLiteral("/ ") + endereco.uf;
    if (!endereco.cep.isEmpty())
        parts << QStringLiteral("- CEP ") + endereco.cep;
    return parts.join(QLatin1Char(' '));
}
} // namespace

PedidoSidePanel::PedidoSidePanel(NovoPedidoForm &form, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildPrazos());
    layout->addWidget(buildEntrega());
    layout->addWidget(buildPagamento());
    layout->addStretch();
    // Together with the next line, this gives icons to buttons built without them.
    connect(&theme, &Theme::changed, this, &PedidoSidePanel::applyIcons);
    applyIcons();
}

QWidget *PedidoSidePanel::buildPrazos()
{
    QVBoxLayout *body = nullptr;
    // body starts null and is set by EntryCard::card, and the lines below write into it.
    QFrame *frame = EntryCard::card(this, tr("Prazos"), body);
    body->addWidget(EntryCard::fieldLabel(tr("Data de emissão"), frame));
    m_emissao = new QLineEdit(frame);
    m_emissao->setReadOnly(true);
    m_emissao->setEnabled(false);
    // Shown in Brazilian short format and read only here, so refresh never updates the emission
    // date.
    m_emissao->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_form.emissao(), QLocale::ShortFormat));
    body->addWidget(m_emissao);
    body->addWidget(EntryCard::fieldLabel(tr("Data de entrega (prazo)"), frame));
    m_prazo = new DatePickerField(frame);
    m_prazo->setPlaceholder(tr("Selecione"));
    m_prazo->setDate(m_form.prazo());
    body->addWidget(m_prazo);
    // A chosen date goes straight into the form; refresh only pushes the form's date back when it
    // differs.
    connect(m_prazo, &DatePickerField::dateChosen, &m_form, &NovoPedidoForm::setPrazo);
    return frame;
}

QWidget *PedidoSidePanel::buildEntrega()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = EntryCard::card(this, tr("Forma de Entrega"), body);
    auto *toggles = new QHBoxLayout;
    m_retirada = new QPushButton(tr("Retirada"), frame);
    m_entrega = new QPushButton(tr("Entrega"), frame);
    // Clicking flips a checkable button on its own, so the two only behave as one choice once
    // refresh sets both from the form's formaEntrega.
    for (QPushButton *toggle : {m_retirada, m_entrega}) {
        toggle->setCheckable(true);
        toggle->setMinimumHeight(36);
        toggles->addWidget(toggle);
    }
    body->addLayout(toggles);
    m_enderecoBox = new QWidget(frame);
    auto *box = new QVBoxLayout(m_enderecoBox);
    box->setContentsMargins(0, 4, 0, 0);
    box->addWidget(EntryCard::fieldLabel(tr("Endereço de entrega"), m_enderecoBox));
    m_endereco = new CustomSelect(m_theme, m_enderecoBox);
    m_endereco->setObjectName(QStringLiteral("customSelect"));
    // Ignored width keeps long address labels from widening the whole panel.
    m_endereco->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->addWidget(m_endereco);
    auto *buttons = new QHBoxLayout;
    m_enderecos = new QPushButton(tr("Endereços"), m_enderecoBox);
    m_enderecos->setToolTip(tr("Adicionar/editar endereços"));
    m_editarCliente = new QPushButton(tr("Cliente"), m_enderecoBox);
    m_editarCliente->setToolTip(tr("Editar cliente"));
    buttons->addWidget(m_enderecos);
    buttons->addWidget(m_editarCliente);
    box->addLayout(buttons);
    body->addWidget(m_enderecoBox);
    // "R" means collection and "E" means delivery in the form.
    connect(m_retirada, &QPushButton::clicked, this, [this] { m_form.setFormaEntrega(QStringLiteral("R")); });
    connect(m_entrega, &QPushButton::clicked, this, [this] { m_form.setFormaEntrega(QStringLiteral("E")); });
    connect(m_endereco, &CustomSelect::valueChosen, this, [this](const QString &value) {
        // The empty value is the placeholder option and clears the address; any other value is a
        // codEndereco.
        m_form.setCodEndereco(value.isEmpty() ? std::nullopt : std::optional<int>(value.toInt()));
        Q_EMIT enderecoChosen();
    });
    // Both buttons send the same signal, which opens the customer's editor.
    connect(m_enderecos, &QPushButton::clicked, this, &PedidoSidePanel::editClienteRequested);
    connect(m_editarCliente, &QPushButton::clicked, this, &PedidoSidePanel::editClienteRequested);
    return frame;
}

QWidget *PedidoSidePanel::buildPagamento()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = EntryCard::card(this, tr("Pagamento"), body);
    body->addWidget(EntryCard::fieldLabel(tr("Status"), frame));
    // The status is fixed at "Pendente" and is not changed later.
    auto *status = new QLineEdit(tr("Pendente"), frame);
    status->setReadOnly(true);
    status->setEnabled(false);
    body->addWidget(status);
    return frame;
}

void PedidoSidePanel::applyIcons()
{
    // Drawn again in the theme's colours whenever the theme changes.
    const QColor foreground = m_theme.color(QStringLiteral("foreground"));
    const QColor chosen = m_theme.color(QStringLiteral("primary-foreground"));
    m_retirada->setIcon(SvgIcons::toggleIcon(QStringLiteral("store"), foreground, chosen, 16));
    m_entrega->setIcon(SvgIcons::toggleIcon(QStringLiteral("truck"), foreground, chosen, 16));
    m_enderecos->setIcon(SvgIcons::icon(QStringLiteral("plus"), foreground, 14));
    m_editarCliente->setIcon(SvgIcons::icon(QStringLiteral("pencil"), foreground, 14));
}

// Any formaEntrega other than "E" shows as collection. The address box appears only for delivery,
// and the two editor buttons work only with a customer that is not loading.
void PedidoSidePanel::refresh()
{
    const bool hasCliente = m_form.cliente().has_value();
    const bool loading = m_form.isClienteLoading();
    refreshEnderecos();
    const bool entrega = m_form.formaEntrega() == u"E";
    m_retirada->setChecked(!entrega);
    m_entrega->setChecked(entrega);
    m_enderecoBox->setVisible(entrega);
    m_enderecos->setEnabled(hasCliente && !loading);
    m_editarCliente->setEnabled(hasCliente && !loading);
    // The date is compared first so that an unchanged date is not set back onto the picker.
    if (m_prazo->date() != m_form.prazo())
        m_prazo->setDate(m_form.prazo());
}

// The first option always has an empty value. Its text reads "Selecione cliente primeiro" without
// a customer, "Sem endereços" when the customer has none, and "Selecione..." otherwise. After it
// comes one option per address, keyed by codEndereco.
void PedidoSidePanel::refreshEnderecos()
{
    const bool hasCliente = m_form.cliente().has_value();
    SelectOptions options;
    options.append({QString(), !hasCliente                     ? tr("Selecione cliente primeiro")
                               : m_form.enderecos().isEmpty() ? tr("Sem endereços")
                                                               : tr("Selecione...")});
    for (const Endereco &endereco : m_form.enderecos())
        options.append({QString::number(endereco.codEndereco), enderecoLabel(endereco)});
    // Options are replaced only when they differ, so a refresh with no change leaves the select
    // alone.
    if (options != m_endereco->options())
        m_endereco->setOptions(options);
    const QString value = m_form.codEndereco() ? QString::number(*m_form.codEndereco()) : QString();
    if (m_endereco->value() != value)
        m_endereco->setValue(value);
    // The select can be used only with a customer that has addresses and is not loading.
    m_endereco->setEnabled(hasCliente && !m_form.enderecos().isEmpty() && !m_form.isClienteLoading());
}
