/*
 * Builds an active/inactive filter on TableFilterPills, with the values "Y" and "N" after an empty
 * "all" entry. Labels and hints start from translated defaults keyed all, active and inactive, and
 * the caller's maps override them key by key.
 */
#include "components/StatusFilter.h"

#include "components/TableFilterPills.h"

#include <QCoreApplication>

namespace StatusFilter {

TableFilterPills *create(Theme &theme, const QString &label, const Texts &labels, const Texts &helpers,
                         QWidget *parent)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("StatusFilter", text);
    };
    Texts hints{{QStringLiteral("all"), tr("Exibe registros ativos e inativos")},
                {QStringLiteral("active"), tr("Mostra somente registros ativos")},
                {QStringLiteral("inactive"), tr("Mostra somente registros inativos")}};
    // QMap::insert with a map replaces the value of every shared key, so a caller's entry wins;
    // keys other than the three are kept but never read.
    hints.insert(helpers);
    Texts texts{{QStringLiteral("all"), tr("Todos")},
                {QStringLiteral("active"), tr("Ativos")},
                {QStringLiteral("inactive"), tr("Inativos")}};
    texts.insert(labels);
    // An empty label falls back to the translated "Status", and true puts the all entry, labelled
    // with the all text, before "Y" and "N".
    auto *filter = new TableFilterPills(theme, label.isEmpty() ? tr("Status") : label,
                                        {{QStringLiteral("Y"), texts.value(QStringLiteral("active")),
                                          QString(), hints.value(QStringLiteral("active"))},
                                         {QStringLiteral("N"), texts.value(QStringLiteral("inactive")),
                                          QString(), hints.value(QStringLiteral("inactive"))}},
                                        true, texts.value(QStringLiteral("all")), parent);
    filter->setObjectName(QStringLiteral("statusFilter"));
    // This hint is the one shown while the filter holds no value.
    filter->setAllDescription(hints.value(QStringLiteral("all")));
    return filter;
}

} // namespace StatusFilter
