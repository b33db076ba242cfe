#pragma once

#include <QMap>
#include <QWidget>

class CustomSelect;
class QLabel;
class Theme;

// The active/inactive filter: a small upper-case label, a select with "Todos"
// (empty), "Ativos" ("Y") and "Inativos" ("N"), and a hint line under it.
// The texts can be replaced by key: all, active, inactive.
class StatusFilter final : public QWidget
{
    Q_OBJECT

public:
    using Texts = QMap<QString, QString>;

    StatusFilter(Theme &theme, const QString &label = QString(), const Texts &labels = {}, const Texts &helpers = {},
                 QWidget *parent = nullptr);

    // "Y", "N" or empty for none.
    void setValue(const QString &value);
    QString value() const;
    QString hint() const;
    CustomSelect *select() const { return m_select; }

Q_SIGNALS:
    void valueChosen(const QString &value);

private:
    void refreshHint();

    CustomSelect *m_select;
    QLabel *m_hint;
    Texts m_helpers;
};
