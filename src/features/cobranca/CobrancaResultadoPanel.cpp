/*
 * Shows the outcome of a charge from the flow's current payment status. An icon and heading are
 * chosen by approval, then a status tag, and for approvals an HTML table of the payment's figures.
 * The two buttons only re-emit their clicks as printRequested and finishRequested. setPrintable
 * just stores a flag, so refresh must run after it, and after every status change, for the buttons
 * and texts to match. activateDefault presses whichever button refresh left for Enter.
 */
#include "features/cobranca/CobrancaResultadoPanel.h"

#include "components/CustomSelect.h"
#include "components/PhotoWithPlaceholder.h"
#include "components/StatusTag.h"
#include "features/cobranca/CobrancaFlow.h"
#include "features/cobranca/CobrancaKit.h"
#include "services/StatusPagamento.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Maps the status's hue name to a tag variant by exact match; any other name, empty included,
// falls to Neutral, so "purple" gives Neutral.
StatusTagSpec::Variant variantOf(const QString &hue)
{
    if (hue == QLatin1String("green"))
        return StatusTagSpec::Variant::Success;
    if (hue == QLatin1String("red"))
        return StatusTagSpec::Variant::Danger;
    if (hue == QLatin1String("yellow"))
        return StatusTagSpec::Variant::Warning;
    if (hue == QLatin1String("blue"))
        return StatusTagSpec::Variant::Info;
    if (hue == QLatin1String("orange"))
        return StatusTagSpec::Variant::Orange;
    return StatusTagSpec::Variant::Neutral;
}

} // namespace

CobrancaResultadoPanel::CobrancaResultadoPanel(CobrancaFlow &flow, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resultIcon = new QLabel(this);
    m_resultIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_resultIcon);
    m_resultHeading = new QLabel(this);
    m_resultHeading->setObjectName(QStringLiteral("resultadoTitulo"));
    m_resultHeading->setAlignment(Qt::AlignCenter);
    m_resultHeading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    layout->addWidget(m_resultHeading);
    // Starts with an empty spec; refresh fills in the label and variant once a status exists.
    m_resultBadge = new StatusTag({}, m_theme, this);
    layout->addWidget(m_resultBadge, 0, Qt::AlignCenter);
    m_resultTable = new QLabel(this);
    m_resultTable->setObjectName(QStringLiteral("resultadoTabela"));
    m_resultTable->setTextFormat(Qt::RichText);
    layout->addWidget(m_resultTable, 0, Qt::AlignCenter);
    m_print = new QPushButton(tr("Imprimir Recibo"), this);
    m_print->setObjectName(QStringLiteral("imprimirRecibo"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    m_print->setAutoDefault(false);
    m_print->setIcon(
        SvgIcons::icon(QStringLiteral("printer"), m_theme.color(QStringLiteral("primary-foreground"))));
    connect(m_print, &QPushButton::clicked, this, &CobrancaResultadoPanel::printRequested);
    layout->addWidget(m_print);
    m_finish = new QPushButton(this);
    m_finish->setObjectName(QStringLiteral("concluirCobranca"));
    m_finish->setAutoDefault(false);
    connect(m_finish, &QPushButton::clicked, this, &CobrancaResultadoPanel::finishRequested);
    layout->addWidget(m_finish);
}

void CobrancaResultadoPanel::setPrintable(bool printable)
{
    // Nothing on screen changes here; the print button's visibility and the finish text follow
    // only at the next refresh.
    m_printable = printable;
}

void CobrancaResultadoPanel::activateDefault()
{
    // Relies on the visibility refresh set: print is shown only when approved and printable.
    // isVisible also needs the panel and its ancestors shown, so while the panel is hidden this
    // presses finish.
    if (m_print->isVisible())
        m_print->click();
    else
        m_finish->click();
}

void CobrancaResultadoPanel::refresh()
{
    // Without a status the panel keeps whatever the previous refresh drew.
    if (!m_flow.status())
        return;
    const PagamentoStatus &status = *m_flow.status();
    const bool approved = StatusPagamento::isApproved(status.status);
    m_resultIcon->setPixmap(
        SvgIcons::pixmap(approved ? QStringLiteral("circle-check") : QStringLiteral("circle-x"),
                         QColor(approved ? QStringLiteral("#16a34a") : QStringLiteral("#dc2626")), 48));
    m_resultHeading->setText(approved ? tr("Pagamento Aprovado") : tr("Pagamento Não Realizado"));
    m_resultBadge->setSpec(
        {StatusPagamento::label(status.status), variantOf(StatusPagamento::hue(status.status)), {}, true});
    QString rows;
    if (approved) {
        // Each call appends one table row with label and value HTML-escaped; fixed wraps the value
        // in a monospace tt tag, as used for the NSU and authorization codes.
        const auto row = [&rows](const QString &label, const QString &value, bool fixed = false) {
            rows += QStringLiteral("<tr><td>%1</td><td style='padding-left:12px'>%2</td></tr>")
                        .arg(label.toHtmlEscaped(),
                             fixed ? QStringLiteral("<tt>%1</tt>").arg(value.toHtmlEscaped())
                                   : value.toHtmlEscaped());
        };
        row(tr("Valor:"), status.valorPago.toString());
        row(tr("Forma:"), FormasPagamento::label(status.formaPagamento));
        // Optional figures add a row only when present.
        if (status.bandeira)
            row(tr("Bandeira:"), *status.bandeira);
        if (status.nsuTransacao)
            row(tr("NSU:"), *status.nsuTransacao, true);
        if (status.codigoAutorizacao)
            row(tr("Autorização:"), *status.codigoAutorizacao, true);
    }
    // A payment that is not approved leaves rows empty, so the table is cleared and hidden.
    m_resultTable->setText(rows.isEmpty() ? QString() : QStringLiteral("<table>%1</table>").arg(rows));
    m_resultTable->setVisible(!rows.isEmpty());
    const bool printable = approved && m_printable;
    m_print->setVisible(printable);
    // Not approved gives "Fechar (Esc)"; approved and printable gives "Concluir", since Enter goes
    // to print; approved but not printable gives "Concluir (Enter)".
    m_finish->setText(!approved ? tr("Fechar (Esc)") : printable ? tr("Concluir") : tr("Concluir (Enter)"));
}
