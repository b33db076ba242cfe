#pragma once

#include "components/CustomSelect.h"

// The page size choice under a grid: 10, 20, 50 or 100 "por página", 160
// pixels wide. pageSizeChosen carries the number.
class ItemsPerPageSelect final : public QWidget
{
    Q_OBJECT

public:
    explicit ItemsPerPageSelect(Theme &theme, QWidget *parent = nullptr);

    void setValue(int itemsPerPage);
    int value() const;
    CustomSelect *select() const { return m_select; }

Q_SIGNALS:
    void pageSizeChosen(int itemsPerPage);

private:
    CustomSelect *m_select;
};
