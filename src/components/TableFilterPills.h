#pragma once

#include "components/SelectOption.h"

#include <QWidget>

class CustomSelect;
class QLabel;
class Theme;

// A labelled filter select: a small upper-case label, a select with, when
// showAllOption, first the empty value shown as allLabel, then the options;
// under it the chosen option's icon and description (or, with nothing chosen,
// the "all" description when there is one). At least 220 pixels wide.
// valueChosen carries the value, empty for none.
class TableFilterPills final : public QWidget
{
    Q_OBJECT

public:
    TableFilterPills(Theme &theme, const QString &label, const SelectOptions &options,
                     bool showAllOption = true, const QString &allLabel = QString(),
                     QWidget *parent = nullptr);

    void setAllDescription(const QString &description);
    void setValue(const QString &value);
    QString value() const;
    QString hint() const;
    CustomSelect *select() const { return m_select; }

Q_SIGNALS:
    void valueChosen(const QString &value);

private:
    void refreshHint();

    Theme &m_theme;
    SelectOptions m_options;
    QString m_allDescription;
    CustomSelect *m_select;
    QLabel *m_hintIcon;
    QLabel *m_hint;
};
