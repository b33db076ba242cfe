/*
 * Shows the pending writes as a pop-up list of row widgets that mirrors the PendingWrites model.
 * The model's insert, remove, change and reset signals drive insertRows, removeRows, fill and
 * rebuildRows, so m_rows stays index-aligned with the model. Each structural change also redoes
 * the tab order and the empty label. Corrigir closes the panel and emits correctRequested with the
 * row's key. Descartar closes the panel, then asks through the Question::Ask callback, and the
 * write is discarded only on yes.
 */
#include "app/PendingWritesPanel.h"

#include "api/Outbox.h"
#include "app/PendingWrites.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString statusName(PendingWrites::Status status)
{
    // The enum key is lower-cased for the stylesheet's status property, e.g. Status::Blocked gives
    // "blocked".
    return QString::fromLatin1(QMetaEnum::fromType<PendingWrites::Status>().valueToKey(int(status))).toLower();
}

} // namespace

// Qt::Popup makes the frame its own top-level window, which closes on a click outside it.
PendingWritesPanel::PendingWritesPanel(Outbox &outbox, Theme &theme, Question::Ask ask, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_outbox(outbox)
    , m_theme(theme)
    , m_ask(std::move(ask))
    , m_model(new PendingWrites(outbox, this))
    , m_close(new QToolButton(this))
    , m_empty(new QLabel(tr("Nenhum envio pendente"), this))
{
    setObjectName(QStringLiteral("popover"));
    setAccessibleName(tr("Envios pendentes"));
    // With this attribute every close() ends in the panel's deletion, which is why the handlers
    // read what they need before closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the pop-up must not reopen it through the button under it.
    setAttribute(Qt::WA_NoMouseReplay);
    setFixedWidth(panelWidth);
    setMaximumHeight(560);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(tr("Envios pendentes"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    top->addWidget(heading);
    top->addStretch();
    m_close->setObjectName(QStringLiteral("closePendingWrites"));
    m_close->setToolTip(tr("Fechar"));
    m_close->setAccessibleName(tr("Fechar"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    top->addWidget(m_close);
    layout->addLayout(top);
    auto *note = new QLabel(tr("Guardados neste computador. Vão ao servidor, na ordem em que foram feitos, "
                               "assim que ele responder."),
                            this);
    note->setObjectName(QStringLiteral("muted"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 4, 0);
    // The stretch stays last, so rows inserted at indexes 0 to n-1 sit above it and pack to the
    // top.
    m_rowsLayout->addStretch();
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    m_empty->setObjectName(QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The empty note sits outside the scroll area and is shown only while there are no rows.
    layout->addWidget(m_empty);

    connect(m_model, &PendingWrites::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertRows(first, last); });
    connect(m_model, &PendingWrites::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeRows(first, last); });
    // Changed rows are filled again in their existing frames, so a frame that has focus keeps it.
    connect(m_model, &PendingWrites::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row)
            fill(row);
        retab();
    });
    // A model reset drops every row widget and builds them all again.
    connect(m_model, &PendingWrites::modelReset, this, &PendingWritesPanel::rebuildRows);
    connect(&m_theme, &Theme::changed, this, &PendingWritesPanel::paint);
    // The rows are built here, before any showEvent, so showEvent has a first row to focus.
    rebuildRows();
    paint();
}

void PendingWritesPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The keyboard starts at the first write, or at the way out.
    if (!m_rows.isEmpty())
        m_rows.constFirst().frame->setFocus(Qt::PopupFocusReason);
    else
        m_close->setFocus(Qt::PopupFocusReason);
}

PendingWritesPanel::RowWidgets PendingWritesPanel::makeRow()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("pendingWrite"));
    // Each write is a stop for the keyboard, read out whole.
    frame->setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->setSpacing(2);
    auto *line = new QHBoxLayout;
    RowWidgets row{frame,
                   new QLabel(frame),
                   new QLabel(frame),
                   new QLabel(frame),
                   new QLabel(frame),
                   new QPushButton(tr("Corrigir"), frame),
                   new QPushButton(tr("Descartar"), frame)};
    row.what->setObjectName(QStringLiteral("pendingWriteWhat"));
    row.what->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row.what->setWordWrap(true);
    line->addWidget(row.what, 1);
    row.since->setObjectName(QStringLiteral("muted"));
    line->addWidget(row.since, 0, Qt::AlignTop);
    layout->addLayout(line);
    row.summary->setObjectName(QStringLiteral("muted"));
    row.summary->setWordWrap(true);
    layout->addWidget(row.summary);
    row.state->setObjectName(QStringLiteral("pendingWriteState"));
    row.state->setWordWrap(true);
    layout->addWidget(row.state);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    row.correct->setObjectName(QStringLiteral("corrigirEnvio"));
    row.discard->setObjectName(QStringLiteral("descartarEnvio"));
    for (QPushButton *button : {row.correct, row.discard}) {
        // Enter presses it, as Space does.
        button->setAutoDefault(true);
        actions->addWidget(button);
    }
    layout->addLayout(actions);
    connect(row.correct, &QPushButton::clicked, this, [this, frame] {
        // The key is read from the frame at click time, as fill() last set it, so the button acts
        // on the row's current write.
        const QByteArray key = frame->property("key").toByteArray();
        close();
        Q_EMIT correctRequested(key);
    });
    connect(row.discard, &QPushButton::clicked, this,
            [this, frame] { askDiscard(frame->property("key").toByteArray()); });
    return row;
}

void PendingWritesPanel::fill(int row)
{
    const RowWidgets &widgets = m_rows.at(row);
    const QModelIndex index = m_model->index(row);
    const QString what = index.data().toString();
    const QString summary = index.data(PendingWrites::SummaryRole).toString();
    const QString status = statusName(index.data(PendingWrites::StatusRole).value<PendingWrites::Status>());
    // The key is stored on the frame so the button handlers can find the row's write without an
    // index, which shifts as rows come and go.
    widgets.frame->setProperty("key", index.data(PendingWrites::KeyRole));
    widgets.frame->setAccessibleName(index.data(Qt::AccessibleTextRole).toString());
    widgets.what->setText(what);
    widgets.summary->setText(summary);
    // When the headline already is the summary, which holds for any write without a provisional
    // order number, the summary line is hidden so it does not show twice.
    widgets.summary->setVisible(summary != what);
    widgets.since->setText(index.data(PendingWrites::SinceRole).toString());
    widgets.state->setText(index.data(PendingWrites::StateRole).toString());
    widgets.correct->setVisible(index.data(PendingWrites::CanCorrectRole).toBool());
    widgets.discard->setVisible(index.data(PendingWrites::CanDiscardRole).toBool());
    // The colours of each state are the stylesheet's.
    for (QWidget *styled : {static_cast<QWidget *>(widgets.frame), static_cast<QWidget *>(widgets.state)}) {
        // Qt does not re-apply property-based style rules when a property changes, so the widget
        // is unpolished and polished again; this is skipped when the value has not changed.
        if (styled->property("status").toString() != status) {
            styled->setProperty("status", status);
            styled->style()->unpolish(styled);
            styled->style()->polish(styled);
        }
    }
}

void PendingWritesPanel::insertRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Each new row widget goes into m_rows and into the layout at the same index, so both stay
        // aligned with the model.
        m_rows.insert(row, makeRow());
        m_rowsLayout->insertWidget(row, m_rows.at(row).frame);
        fill(row);
    }
    refreshEmpty();
    retab();
}

void PendingWritesPanel::removeRows(int first, int last)
{
    // Removing from last to first keeps the indexes still to remove valid.
    for (int row = last; row >= first; --row) {
        QFrame *frame = m_rows.takeAt(row).frame;
        m_rowsLayout->removeWidget(frame);
        // Hidden at once so it leaves the screen now, even though its deletion waits for the event
        // loop.
        frame->hide();
        // Its own button may be what is being pressed.
        frame->deleteLater();
    }
    refreshEmpty();
    retab();
}

void PendingWritesPanel::rebuildRows()
{
    // The count comes from m_rows, not the model, since after a reset the model already holds its
    // new rows.
    if (!m_rows.isEmpty())
        removeRows(0, int(m_rows.size()) - 1);
    if (m_model->rowCount() > 0)
        insertRows(0, m_model->rowCount() - 1);
    // Also covers the case where both lists are empty and neither branch ran.
    refreshEmpty();
}

void PendingWritesPanel::refreshEmpty()
{
    m_empty->setVisible(m_rows.isEmpty());
}

void PendingWritesPanel::paint()
{
    // The close icon is drawn in the theme's colour of the moment, so it is drawn again on each
    // theme change.
    m_close->setIcon(SvgIcons::icon(QStringLiteral("x"), m_theme.color(QStringLiteral("muted-foreground"))));
}

void PendingWritesPanel::retab()
{
    // Tab order runs from the close button through each row's frame, Corrigir and Descartar, in
    // list order.
    QWidget *previous = m_close;
    for (const RowWidgets &row : std::as_const(m_rows)) {
        for (QWidget *next : {static_cast<QWidget *>(row.frame), static_cast<QWidget *>(row.correct),
                              static_cast<QWidget *>(row.discard)}) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
}

void PendingWritesPanel::askDiscard(const QByteArray &key)
{
    // The write may be gone by the time its button is pressed; then nothing is asked.
    const std::optional<OutboxEntry> entry = m_outbox.find(key);
    if (!entry)
        return;
    Question question;
    question.title = tr("Descartar envio?");
    question.text = tr("\"%1\" não será enviado ao servidor e será apagado deste computador.").arg(entry->summary);
    // The dependents' summaries are listed under the text; one dependent takes the singular
    // sentence, two or more the plural one with their count.
    const QList<OutboxEntry> dependents = m_outbox.dependents(key);
    if (!dependents.isEmpty()) {
        question.text += QLatin1Char(' ') +
                         (dependents.size() == 1 ? tr("Também será descartado o que depende dele:")
                                                 : tr("Também serão descartados os %1 que dependem dele:")
                                                       .arg(dependents.size()));
        for (const OutboxEntry &dependent : dependents)
            question.items.append(dependent.summary);
    }
    question.confirm = tr("Descartar");
    question.cancel = tr("Cancelar");
    question.destructive = true;
    // A pop-up holds the keyboard: it goes before the question is put.
    QWidget *over = parentWidget();
    close();
    // The answer callback holds the outbox by reference and a copy of the key, not this, so it
    // still works after the panel is gone.
    m_ask(over, question, [&outbox = m_outbox, key](bool yes) {
        if (yes)
            outbox.discard(key);
    });
}
