/*
 * Builds the "Timeline" tab from the timeline held by PedidoDetailsForm: one card per change type,
 * with its icon, its current value, the last change, the change count and the users involved. The
 * form holds whether each history is shown, loading or loaded. A card's button only calls
 * toggleHistory on the form, and the tab redraws when refresh is called, which reads that state
 * again for every type. Two hashes keyed by change type hold each card's toggle button and history
 * area. populate empties them together with the layout.
 */
#include "features/pedidoDetalhes/PedidoTimelineTab.h"

#include "features/pedidoDetalhes/DetailsKit.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"
#include "services/PedidoCodes.h"
#include "services/PedidoTexts.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DetailsKit;

namespace {

// Each change type's icon and hue; any other type is a grey clock.
const char *const kTipos[][3] = {
    {"STATUS_PEDIDO", "package", "#2563eb"},
    {"STATUS_PAGAMENTO", "credit-card", "#16a34a"},
    {"STATUS_FORMA_ENTREGA", "truck", "#7c3aed"},
    {"VALOR_TOTAL", "dollar-sign", "#d97706"},
};

// A linear scan of kTipos by exact, case-sensitive match on the first column. A type that is not
// listed, including an empty one, gets the grey clock.
std::pair<QString, QColor> tipoIcon(const QString &tipo)
{
    for (const auto &row : kTipos) {
        if (tipo == QLatin1String(row[0]))
            return {QLatin1String(row[1]), QColor(QLatin1String(row[2]))};
    }
    return {QStringLiteral("clock"), QColor(QStringLiteral("#64748b"))};
}

} // namespace

PedidoTimelineTab::PedidoTimelineTab(PedidoDetailsForm &form, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_theme(theme)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 8, 0, 8);
}

void PedidoTimelineTab::populate()
{
    // The hashes are cleared right after the layout, so they never keep pointers to buttons or
    // layouts that were just deleted.
    clearLayout(m_layout);
    m_historyButtons.clear();
    m_historyAreas.clear();
    if (m_form.timeline().isEmpty()) {
        auto *icon = new QLabel;
        icon->setPixmap(
            SvgIcons::pixmap(QStringLiteral("clock"), m_theme.color(QStringLiteral("muted-foreground")), 32));
        icon->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(icon);
        auto *none = label(tr("Nenhum evento registrado"), "cardValue");
        none->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(none);
        auto *hint = label(tr("As alterações do pedido aparecerão aqui"), "muted");
        hint->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(hint);
        m_layout->addStretch();
        return;
    }
    for (const PedidoTimelineItem &item : m_form.timeline()) {
        QVBoxLayout *body = card({}, m_layout);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel;
        const auto [iconName, hue] = tipoIcon(item.tipoAlteracao);
        icon->setPixmap(SvgIcons::pixmap(iconName, hue, 20));
        top->addWidget(icon);
        auto *title = label(PedidoCodes::tipoAlteracao(item.tipoAlteracao, item.descricaoTipo));
        title->setStyleSheet(QStringLiteral("font-weight:600;"));
        top->addWidget(title);
        if (!item.valorAtual.isEmpty()) {
            auto *value = chip(PedidoCodes::changeValue(item.tipoAlteracao, item.valorAtual), "#475569");
            top->addWidget(value);
        }
        top->addStretch();
        // The button is only made when the item counts at least one change. refreshHistory skips
        // the button part for a type that has no button.
        if (item.totalAlteracoes > 0) {
            auto *toggle = new QPushButton;
            toggle->setObjectName(QStringLiteral("historyToggle"));
            toggle->setProperty("tipo", item.tipoAlteracao);
            const QString tipo = item.tipoAlteracao;
            connect(toggle, &QPushButton::clicked, this, [this, tipo] { m_form.toggleHistory(tipo); });
            top->addWidget(toggle);
            // If two timeline items share a type, the later one replaces the earlier one in both
            // hashes.
            m_historyButtons.insert(tipo, toggle);
        }
        body->addLayout(top);
        QStringList facts{tr("Última: ") + PedidoTexts::dateTime(item.ultimaAlteracao)};
        // A count of 1 reads "1 alteração", a count of 3 reads "3 alterações".
        if (item.totalAlteracoes > 0)
            facts << (item.totalAlteracoes == 1 ? tr("1 alteração")
                                                : tr("%1 alterações").arg(item.totalAlteracoes));
        if (!item.usuariosEnvolvidos.isEmpty())
            facts << PedidoTexts::users(item.usuariosEnvolvidos);
        body->addWidget(label(facts.join(QStringLiteral("  ·  ")), "muted"));
        auto *history = new QVBoxLayout;
        body->addLayout(history);
        m_historyAreas.insert(item.tipoAlteracao, history);
        // Drawn at once, so a history the form already reports as shown or loading appears again
        // after populate; a hidden one leaves the area empty.
        refreshHistory(item.tipoAlteracao);
    }
    m_layout->addStretch();
}

void PedidoTimelineTab::refresh()
{
    for (auto it = m_historyAreas.cbegin(); it != m_historyAreas.cend(); ++it)
        refreshHistory(it.key());
}

void PedidoTimelineTab::refreshHistory(const QString &tipo)
{
    // QHash::value gives nullptr for a missing key, so a type with no card is ignored.
    QVBoxLayout *area = m_historyAreas.value(tipo);
    if (!area)
        return;
    const bool shown = m_form.historyShown(tipo);
    if (QPushButton *toggle = m_historyButtons.value(tipo)) {
        toggle->setText(shown ? tr("Ocultar") : tr("Ver histórico"));
        toggle->setIcon(SvgIcons::icon(shown ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                                       m_theme.color(QStringLiteral("foreground"))));
    }
    // Loading takes precedence over shown: the state is "loading", else "shown", else an empty
    // string.
    const QString state = m_form.historyLoading(tipo) ? QStringLiteral("loading")
                          : shown                     ? QStringLiteral("shown")
                                                      : QString();
    // The last drawn state is kept as a dynamic property on the area. Only a change of state, for
    // example from loading to shown, clears and rebuilds the area, so repeated refresh calls leave
    // unchanged areas alone.
    if (area->property("state").toString() == state)
        return;
    area->setProperty("state", state);
    clearLayout(area);
    if (state == u"loading") {
        area->addWidget(label(tr("Carregando histórico..."), "muted"));
        return;
    }
    // A hidden history stays empty after the clear above.
    if (!shown)
        return;
    const QList<PedidoHistoricoItem> items = m_form.history(tipo);
    if (items.isEmpty()) {
        area->addWidget(label(tr("Nenhum histórico disponível"), "muted"));
        return;
    }
    for (const PedidoHistoricoItem &item : items) {
        // The server's formatted date is preferred; without it, dataAlteracao is formatted here.
        QString when =
            item.dataFormatada.isEmpty() ? PedidoTexts::dateTime(item.dataAlteracao) : item.dataFormatada;
        // The age is added only when the hours are present and not negative.
        if (item.horasDesdeAlteracao && *item.horasDesdeAlteracao >= 0)
            when += QStringLiteral(" (%1)").arg(PedidoTexts::age(*item.horasDesdeAlteracao));
        auto *line = new QHBoxLayout;
        line->addWidget(label(when, "muted"));
        line->addWidget(label(item.usuario));
        // An empty previous or new value leaves out its chip, and the arrow stands alone on that
        // side.
        if (!item.valorAnterior.isEmpty())
            line->addWidget(chip(PedidoCodes::changeValue(tipo, item.valorAnterior), "#64748b"));
        line->addWidget(label(QStringLiteral("→")));
        if (!item.valorNovo.isEmpty())
            line->addWidget(chip(PedidoCodes::changeValue(tipo, item.valorNovo), "#2563eb"));
        line->addStretch();
        area->addLayout(line);
        if (!item.observacao.isEmpty())
            area->addWidget(label(item.observacao, "hint"));
    }
}
