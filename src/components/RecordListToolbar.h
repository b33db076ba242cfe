#pragma once

#include "components/SelectOption.h"

#include <QWidget>
#include <functional>

class ListState;
class QLabel;
class QLineEdit;
class QPushButton;
class TableFilterPills;
class Theme;

// The controls over a record list: the search field, the add button and the
// filter selects, each kept in the screen's list state (the search under
// ListState::searchKey, each filter under its key). Either in two rows (the
// search and the button, then the filters) or in one (a labelled search, the
// filters, the button, all as tall as the selects).
class RecordListToolbar final : public QWidget
{
    Q_OBJECT

public:
    enum class Arrangement
    {
        TwoRows,
        OneRow
    };
    struct Filter
    {
        QString key{};  // in the list state
        QString name{}; // object name
        QString label{};
        SelectOptions options{}; // none: the active/inactive filter
    };
    struct Setup
    {
        Arrangement arrangement = Arrangement::OneRow;
        QString searchName{};
        QString searchPlaceholder{};
        bool searchIcon = false; // the magnifier inside the field
        QString addName{};
        QString addText{}; // "Adicionar" when empty
        QString addIcon{}; // a Lucide icon before the text; none when empty
        QList<Filter> filters{};
    };

    RecordListToolbar(Theme &theme, ListState &state, const Setup &setup, std::function<void()> onAdd);

    // "Status": the active/inactive filter under the key.
    static Filter statusFilter(const QString &key);

    QLineEdit *search() const { return m_search; }
    QPushButton *addButton() const { return m_add; }

private:
    TableFilterPills *makeFilter(const Filter &filter);
    void arrangeInTwoRows();
    void arrangeInOneRow();

    Theme &m_theme;
    ListState &m_state;
    QLineEdit *m_search;
    QLabel *m_searchLabel = nullptr;
    QPushButton *m_add;
    QList<TableFilterPills *> m_filters;
};
