#pragma once

#include <QMap>
#include <QString>

class QWidget;
class TableFilterPills;
class Theme;

// The active/inactive filter: a filter select with "Todos" (empty), "Ativos"
// ("Y") and "Inativos" ("N"), each with its hint under the select. The texts
// can be replaced by key: all, active, inactive.
namespace StatusFilter {
using Texts = QMap<QString, QString>;
TableFilterPills *create(Theme &theme, const QString &label = QString(), const Texts &labels = {},
                         const Texts &helpers = {}, QWidget *parent = nullptr);
} // namespace StatusFilter
