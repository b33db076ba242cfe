#pragma once

#include "components/SelectOption.h"

#include <QListWidget>

class Theme;

// The open list of a CustomSelect: one 40-pixel row per option (icon and
// label), the chosen one filled with the accent colour; scrolls beyond 240
// pixels. Enter chooses the current row, Escape asks to close.
class SelectPopup final : public QListWidget
{
    Q_OBJECT

public:
    SelectPopup(const SelectOptions &options, const QString &value, Theme &theme, QWidget *parent);

Q_SIGNALS:
    void chosen(const QString &value);
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
