#pragma once

#include "components/DataGrid.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

// What a user does to a screen, for the GUI tests: typing into a field and
// clicking a row's action.
namespace UserActions {

// Types into the named field (the which-th of that name) as a user does:
// focus, select all, erase, type.
inline void type(QWidget *root, const QString &name, const QString &text, int which = 0)
{
    QLineEdit *field = root->findChildren<QLineEdit *>(name).value(which);
    QVERIFY2(field, qPrintable(name));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Clicks the action of that id on the row, which becomes the focused one.
inline void clickAction(DataGrid *grid, int row, const QString &id)
{
    int index = -1;
    for (int i = 0; i < grid->actions().size(); ++i) {
        if (grid->actions()[i].id == id)
            index = i;
    }
    QVERIFY2(index >= 0, qPrintable(id));
    grid->setFocusedIndex(row);
    const QRect where = grid->actionRect(row, index);
    QVERIFY(!where.isEmpty());
    QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, where.center());
}

} // namespace UserActions
