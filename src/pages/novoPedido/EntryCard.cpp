/*
 * Small factories for the order entry's framed cards and field labels, given object names that the
 * stylesheet styles alike.
 */
#include "pages/novoPedido/EntryCard.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace EntryCard {

// body is an out-parameter that callers fill after the title; an empty title leaves the card
// untitled.
QFrame *card(QWidget *parent, const QString &title, QVBoxLayout *&body)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(8);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, frame);
        label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
        body->addWidget(label);
    }
    return frame;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("filterLabel"));
    return label;
}

} // namespace EntryCard
