#pragma once

#include "components/SearchQuery.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class Theme;

// A picker that searches as the user types: a button with the chosen label
// (or the placeholder) and a cross that clears it; open, a search field, a
// status line, the options and, with text typed, an entry that asks to
// create what was typed.
class SearchSelect final : public QWidget
{
    Q_OBJECT

public:
    SearchSelect(Theme &theme, SearchQuery::Fetcher fetcher, QWidget *parent = nullptr);
    ~SearchSelect() override;

    void setPlaceholder(const QString &text);
    void setSearchPlaceholder(const QString &text);
    // Shows a choice made elsewhere (an empty value shows the placeholder).
    void setSelection(const QString &value, const QString &label);
    const QString &value() const { return m_value; }
    SearchQuery &query() { return *m_query; }

    bool isOpen() const;
    void open();
    void close();
    // The open picker's parts, for tests; null while closed.
    QLineEdit *searchField() const { return m_field; }
    QListWidget *optionList() const { return m_list; }

Q_SIGNALS:
    void picked(const QString &value, const QString &label);
    void cleared();
    void createRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPopup();
    void refresh();
    void pick(int row);
    void create();
    void highlight(int row);
    void highlightCreate();
    void refreshCreate();

    Theme &m_theme;
    SearchQuery *m_query;
    QString m_value;
    QString m_placeholder;
    QString m_searchPlaceholder;
    QPushButton *m_button;
    QToolButton *m_clear;
    QPointer<QFrame> m_popup;
    QLineEdit *m_field = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_create = nullptr;
    bool m_createHighlighted = false;
    // Enter was pressed before the results of the text in the field arrived.
    bool m_enterPending = false;
};
