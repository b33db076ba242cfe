#pragma once

#include <QList>
#include <QString>

// One choice of a CustomSelect: its value, its label and an optional Lucide
// icon; filter pills also show a description under the select.
struct SelectOption
{
    QString value{};
    QString label{};
    QString icon{};
    QString description{};

    bool operator==(const SelectOption &) const = default;
};
using SelectOptions = QList<SelectOption>;
