/*
 * Carries an edit-menu command to the focused widget by calling its slot by name through Qt's
 * meta-object system. For a combo box or spin box, the line edit inside it is the target.
 */
#include "host/EditCommands.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace EditCommands {

namespace {

const char *slotName(Command command)
{
    switch (command) {
    case Command::Undo:
        return "undo";
    case Command::Redo:
        return "redo";
    case Command::Cut:
        return "cut";
    case Command::Copy:
        return "copy";
    case Command::Paste:
        return "paste";
    case Command::SelectAll:
        return "selectAll";
    }
    return "";
}

// Spin boxes and editable combo boxes edit through a line edit of their own.
QWidget *textTarget(QWidget *focused)
{
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->lineEdit())
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox *>(focused)) {
        // findChild searches every descendant and takes the first line edit it finds.
        if (auto *edit = focused->findChild<QLineEdit *>())
            return edit;
    }
    return focused;
}

} // namespace

bool perform(QWidget *focused, Command command)
{
    if (!focused)
        return false;
    QWidget *target = textTarget(focused);
    const QByteArray signature = QByteArray(slotName(command)) + "()";
    // Checked first, so a widget without a matching no-argument slot is reported as not taking the
    // command rather than being called.
    if (target->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(target, slotName(command));
}

} // namespace EditCommands
