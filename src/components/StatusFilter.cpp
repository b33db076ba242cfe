#include "components/StatusFilter.h"

#include "components/CustomSelect.h"

#include <QLabel>
#include <QVBoxLayout>

StatusFilter::StatusFilter(Theme &theme, const QString &label, const Texts &labels, const Texts &helpers,
                           QWidget *parent)
    : QWidget(parent)
    , m_select(new CustomSelect(theme, this))
    , m_hint(new QLabel(this))
{
    setObjectName(QStringLiteral("statusFilter"));
    m_helpers = {{QStringLiteral("all"), tr("Exibe registros ativos e inativos")},
                 {QStringLiteral("active"), tr("Mostra somente registros ativos")},
                 {QStringLiteral("inactive"), tr("Mostra somente registros inativos")}};
    m_helpers.insert(helpers);
    Texts texts{{QStringLiteral("all"), tr("Todos")},
                {QStringLiteral("active"), tr("Ativos")},
                {QStringLiteral("inactive"), tr("Inativos")}};
    texts.insert(labels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel((label.isEmpty() ? tr("Status") : label).toUpper(), this);
    caption->setObjectName(QStringLiteral("filterLabel"));
    layout->addWidget(caption);
    m_select->setOptions({{QString(), texts.value(QStringLiteral("all"))},
                          {QStringLiteral("Y"), texts.value(QStringLiteral("active"))},
                          {QStringLiteral("N"), texts.value(QStringLiteral("inactive"))}});
    m_select->setPlaceholder(texts.value(QStringLiteral("all")));
    layout->addWidget(m_select);
    m_hint->setObjectName(QStringLiteral("filterHint"));
    layout->addWidget(m_hint);
    connect(m_select, &CustomSelect::valueChosen, this, [this](const QString &value) {
        refreshHint();
        Q_EMIT valueChosen(value);
    });
    refreshHint();
}

void StatusFilter::setValue(const QString &value)
{
    m_select->setValue(value == QLatin1String("Y") || value == QLatin1String("N") ? value : QString());
    refreshHint();
}

QString StatusFilter::value() const
{
    return m_select->value();
}

QString StatusFilter::hint() const
{
    return m_hint->text();
}

void StatusFilter::refreshHint()
{
    const QString value = m_select->value();
    const QString key = value == QLatin1String("Y") ? QStringLiteral("active")
        : value == QLatin1String("N")               ? QStringLiteral("inactive")
                                                    : QStringLiteral("all");
    m_hint->setText(m_helpers.value(key));
}
