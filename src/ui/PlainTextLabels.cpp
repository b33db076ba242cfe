/*
 * Installed on the application, its filter sees every widget's Polish event and turns labels still
 * on AutoText to PlainText; labels given any other format are left alone.
 */
#include "ui/PlainTextLabels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

PlainTextLabels::PlainTextLabels(QApplication &application)
    : m_application(application)
{
    m_application.installEventFilter(this);
}

PlainTextLabels::~PlainTextLabels()
{
    m_application.removeEventFilter(this);
}

bool PlainTextLabels::eventFilter(QObject *watched, QEvent *event)
{
    // Polish comes once per widget, before it is first shown.
    if (event->type() == QEvent::Polish) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return QObject::eventFilter(watched, event);
}
