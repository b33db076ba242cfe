/*
 * Wraps a compact CustomSelect offering four page sizes; choices come back as text and are turned
 * into numbers for pageSizeChosen and value().
 */
#include "components/ItemsPerPageSelect.h"

#include <QVBoxLayout>

ItemsPerPageSelect::ItemsPerPageSelect(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_select(new CustomSelect(theme, this))
{
    setObjectName(QStringLiteral("itemsPerPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_select);
    setFixedWidth(160);
    SelectOptions options;
    // Each option's value is the bare number, which is why setValue and value convert with
    // QString::number and toInt.
    for (int size : {10, 20, 50, 100})
        options.append({QString::number(size), tr("%1 por página").arg(size)});
    m_select->setOptions(options);
    m_select->setPlaceholder(tr("Itens por página"));
    m_select->setCompact(true);
    connect(m_select, &CustomSelect::valueChosen, this,
            [this](const QString &value) { Q_EMIT pageSizeChosen(value.toInt()); });
}

void ItemsPerPageSelect::setValue(int itemsPerPage)
{
    m_select->setValue(QString::number(itemsPerPage));
}

int ItemsPerPageSelect::value() const
{
    return m_select->value().toInt();
}
