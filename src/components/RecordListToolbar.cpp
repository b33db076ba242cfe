/*
 * Builds the list's search field, filter selects and add button, each writing into the shared
 * ListState as the user changes it, and lays them out in one of two arrangements chosen by the
 * setup. Widgets are created in Tab order, so the arrangement decides whether the button comes
 * before or after the filters. A filter without options becomes the active/inactive status filter.
 */
#include "components/RecordListToolbar.h"

#include "components/CustomSelect.h"
#include "components/ListState.h"
#include "components/StatusFilter.h"
#include "components/TableFilterPills.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecordListToolbar::RecordListToolbar(Theme &theme, ListState &state, const Setup &setup,
                                     std::function<void()> onAdd)
    : m_theme(theme)
    , m_state(state)
{
    // The field starts from the state's search, and every edit, clearing included, writes straight
    // back under searchKey.
    m_search = new QLineEdit(state.search(), this);
    m_search->setObjectName(setup.searchName);
    m_search->setPlaceholderText(setup.searchPlaceholder);
    if (setup.searchIcon)
        m_search->addAction(
            SvgIcons::icon(QStringLiteral("search"), theme.color(QStringLiteral("muted-foreground"))),
            QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setFilter(ListState::searchKey, text); });

    // Made in the order Tab visits them, which is the order they are drawn.
    const auto makeAdd = [&] {
        const QString text = setup.addText.isEmpty() ? tr("Adicionar") : setup.addText;
        m_add = setup.addIcon.isEmpty()
                    ? new QPushButton(text, this)
                    : new QPushButton(
                          SvgIcons::icon(setup.addIcon, theme.color(QStringLiteral("primary-foreground"))),
                          text, this);
        m_add->setObjectName(setup.addName);
        m_add->setProperty("variant", QStringLiteral("primary"));
        // onAdd is checked because the constructor accepts an empty function.
        connect(m_add, &QPushButton::clicked, this, [onAdd] {
            if (onAdd)
                onAdd();
        });
    };
    if (setup.arrangement == Arrangement::TwoRows) {
        // In two rows the button is made before the filters, so Tab reaches it right after the
        // search.
        makeAdd();
        for (const Filter &filter : setup.filters)
            m_filters.append(makeFilter(filter));
        arrangeInTwoRows();
    } else {
        m_searchLabel = new QLabel(tr("Buscar").toUpper(), this);
        m_searchLabel->setObjectName(QStringLiteral("filterLabel"));
        for (const Filter &filter : setup.filters)
            m_filters.append(makeFilter(filter));
        // In one row the button is made last, after the filters.
        makeAdd();
        arrangeInOneRow();
    }
}

RecordListToolbar::Filter RecordListToolbar::statusFilter(const QString &key)
{
    return {key, QStringLiteral("statusFilter"), tr("Status")};
}

TableFilterPills *RecordListToolbar::makeFilter(const Filter &filter)
{
    // Without options the filter comes from StatusFilter; with options it is a TableFilterPills
    // over them.
    TableFilterPills *pills =
        filter.options.isEmpty()
            ? StatusFilter::create(m_theme, filter.label, {}, {}, this)
            : new TableFilterPills(m_theme, filter.label, filter.options, true, tr("Todos"), this);
    pills->setObjectName(filter.name);
    // The select starts from the state's value; an unset key gives an empty string.
    pills->setValue(m_state.filters().value(filter.key));
    connect(pills, &TableFilterPills::valueChosen, this,
            [this, key = filter.key](const QString &value) { m_state.setFilter(key, value); });
    return pills;
}

void RecordListToolbar::arrangeInTwoRows()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    first->addWidget(m_search, 1);
    first->addWidget(m_add);
    layout->addLayout(first);
    auto *second = new QHBoxLayout;
    for (TableFilterPills *pills : std::as_const(m_filters))
        second->addWidget(pills);
    // The stretch keeps the filters packed to the left.
    second->addStretch();
    layout->addLayout(second);
}

void RecordListToolbar::arrangeInOneRow()
{
    // The search takes the room the filters and the button leave.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *searchBox = new QVBoxLayout;
    searchBox->addWidget(m_searchLabel);
    searchBox->addWidget(m_search);
    searchBox->addStretch();
    layout->addLayout(searchBox, 1);
    // The search field and the button stand as tall as the selects beside them.
    const int controlHeight = CustomSelect(m_theme).sizeHint().height();
    m_search->setMinimumHeight(controlHeight);
    for (TableFilterPills *pills : std::as_const(m_filters))
        layout->addWidget(pills, 0, Qt::AlignTop);
    m_add->setMinimumHeight(controlHeight);
    auto *addBox = new QVBoxLayout;
    // The spacing equals the label's height, so the button lines up with the search field rather
    // than with its label.
    addBox->addSpacing(m_searchLabel->sizeHint().height());
    addBox->addWidget(m_add);
    addBox->addStretch();
    layout->addLayout(addBox);
}
