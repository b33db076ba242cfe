#pragma once

#include "app/Question.h"

#include <QFrame>
#include <QList>

class Outbox;
class PendingWrites;
class Theme;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The writes kept on this computer, under their button in the header: one
// row per write with what it is, since when and where it stands; a refused
// one can be discarded (after a question that lists what goes with it) and
// a refused order corrected. Rows change in place as the writes move.
class PendingWritesPanel final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 440;

    PendingWritesPanel(Outbox &outbox, Theme &theme, Question::Ask ask, QWidget *parent = nullptr);

    const PendingWrites &model() const { return *m_model; }

Q_SIGNALS:
    void correctRequested(const QByteArray &key);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct RowWidgets
    {
        QFrame *frame;
        QLabel *what;
        QLabel *summary;
        QLabel *since;
        QLabel *state;
        QPushButton *correct;
        QPushButton *discard;
    };

    RowWidgets makeRow();
    void fill(int row);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void rebuildRows();
    void paint();
    void refreshEmpty();
    // Tab goes down the list: each row, then its buttons.
    void retab();
    void askDiscard(const QByteArray &key);

    Outbox &m_outbox;
    Theme &m_theme;
    Question::Ask m_ask;
    PendingWrites *m_model;
    QToolButton *m_close;
    QLabel *m_empty;
    QVBoxLayout *m_rowsLayout;
    QList<RowWidgets> m_rows;
};
