#include "pages/producao/ScanField.h"

#include <QKeyEvent>

ScanField::ScanField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("scanField"));
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
}

void ScanField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Taken here: Enter must not reach a default button or the page's keys.
    event->accept();
    const QString codigo = text();
    if (codigo.trimmed().isEmpty())
        return;
    clear();
    Q_EMIT codigoLido(codigo);
}
