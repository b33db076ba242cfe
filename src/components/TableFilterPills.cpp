/*
 * A labelled filter made of an upper-case caption, a CustomSelect and a hint row with an optional
 * icon and a description. The constructor gives the select the caller's options, with an
 * empty-valued all entry in front when asked. Every change of value or look goes through
 * refreshHint to rebuild the hint: a user choice, setValue, setAllDescription and a theme change.
 * m_options keeps only the caller's options, so the all entry is never found there.
 */
#include "components/TableFilterPills.h"

#include "components/CustomSelect.h"
#include "components/SelectState.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TableFilterPills::TableFilterPills(Theme &theme, const QString &label, const SelectOptions &options,
                                   bool showAllOption, const QString &allLabel, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_options(options)
    , m_select(new CustomSelect(theme, this))
    , m_hintIcon(new QLabel(this))
    , m_hint(new QLabel(this))
{
    setObjectName(QStringLiteral("tableFilterPills"));
    setMinimumWidth(180);
    const QString all = allLabel.isEmpty() ? tr("Todos") : allLabel;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(label.toUpper(), this);
    caption->setObjectName(QStringLiteral("filterLabel"));
    layout->addWidget(caption);
    SelectOptions choices;
    if (showAllOption)
        choices.append({QString(), all});
    choices.append(options);
    m_select->setOptions(choices);
    m_select->setPlaceholder(all);
    layout->addWidget(m_select);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(4);
    hintRow->addWidget(m_hintIcon);
    m_hint->setObjectName(QStringLiteral("filterHint"));
    hintRow->addWidget(m_hint, 1);
    layout->addLayout(hintRow);
    // The hint is refreshed before valueChosen is emitted, so listeners calling hint() see the new
    // text.
    connect(m_select, &CustomSelect::valueChosen, this, [this](const QString &value) {
        refreshHint();
        Q_EMIT valueChosen(value);
    });
    // A theme change redraws the hint icon in the new muted-foreground colour.
    connect(&theme, &Theme::changed, this, &TableFilterPills::refreshHint);
    refreshHint();
}

void TableFilterPills::setAllDescription(const QString &description)
{
    m_allDescription = description;
    refreshHint();
}

void TableFilterPills::setValue(const QString &value)
{
    m_select->setValue(value);
    refreshHint();
}

QString TableFilterPills::value() const
{
    return m_select->value();
}

QString TableFilterPills::hint() const
{
    return m_hint->text();
}

void TableFilterPills::refreshHint()
{
    // An empty value skips the lookup, so even an option that holds the empty value counts as
    // nothing chosen; a value no option holds also finds none.
    const std::optional<int> index =
        m_select->value().isEmpty() ? std::nullopt : SelectState::indexOf(m_options, m_select->value());
    const SelectOption *option = index ? &m_options.at(*index) : nullptr;
    // The icon appears only next to a description, so it never sits on an empty line.
    const bool withIcon = option && !option->icon.isEmpty() && !option->description.isEmpty();
    m_hintIcon->setPixmap(
        withIcon ? SvgIcons::pixmap(option->icon, m_theme.color(QStringLiteral("muted-foreground")), 14)
                 : QPixmap());
    m_hintIcon->setVisible(withIcon);
    // With nothing chosen, the all description shows, and a chosen option without a description
    // leaves the line empty.
    const QString description = option ? option->description : m_allDescription;
    m_hint->setText(description);
    // The line keeps its height when empty, so filters side by side line up
    // and nothing moves when a choice brings a description; a filter with
    // no descriptions at all keeps no line.
    const bool described = !m_allDescription.isEmpty() ||
                           std::any_of(m_options.cbegin(), m_options.cend(),
                                       [](const SelectOption &choice) { return !choice.description.isEmpty(); });
    m_hint->setVisible(described);
    // The reserved height is one line of the hint's font.
    m_hint->setMinimumHeight(described ? m_hint->fontMetrics().height() : 0);
}
