#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The name this filter gave last, so that a name given by the code is never
// replaced and one given here follows the tooltip.
constexpr const char *kGivenName = "accessibleNameGiven";

bool hasWords(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

bool isField(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget)) {
        // The editor inside a combo box or a spin box is named through its owner.
        const QWidget *parent = widget->parentWidget();
        return !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QAbstractSpinBox *>(parent);
    }
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

QString placeholderOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->placeholderText();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable() && combo->lineEdit() ? combo->lineEdit()->placeholderText()
                                                        : combo->placeholderText();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return text->placeholderText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->placeholderText();
    return {};
}

// The label laid out just before the widget, at any depth of the layout: a
// row of a form whose field is a layout gives the row's label to its first
// field.
QLabel *labelBefore(QLayout *layout, const QWidget *widget, bool &found, QLabel *&previous)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            found = true;
            return previous;
        }
        if (QLayout *inner = item->layout()) {
            QLabel *label = labelBefore(inner, widget, found, previous);
            if (found)
                return label;
            continue;
        }
        auto *label = qobject_cast<QLabel *>(item->widget());
        // A currency before an amount is part of the field, not its name.
        if (label && label->text().contains(QLatin1Char('$')))
            continue;
        const bool shown =
            label && !(label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide));
        previous = shown && hasWords(label->text()) ? label : nullptr;
    }
    return nullptr;
}

// The label just before the field or, when the field sits in a box of its
// own (an icon beside it, a button after it), just before that box.
QLabel *fieldLabel(QWidget *field)
{
    QWidget *held = field;
    for (int level = 0; level < 3 && held->parentWidget(); ++level) {
        QWidget *parent = held->parentWidget();
        if (held->isWindow() || !parent->layout())
            return nullptr;
        bool found = false;
        QLabel *previous = nullptr;
        if (QLabel *label = labelBefore(parent->layout(), held, found, previous))
            return label;
        held = parent;
    }
    return nullptr;
}

bool hasBuddy(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    for (const QObject *child : parent->children()) {
        if (auto *label = qobject_cast<const QLabel *>(child); label && label->buddy() == widget)
            return true;
    }
    return false;
}

// What a field is called: its own name, its label's text or its placeholder.
QString fieldName(QLineEdit *field)
{
    if (!field->accessibleName().isEmpty())
        return field->accessibleName();
    const QWidget *parent = field->parentWidget();
    for (const QObject *child : parent ? parent->children() : QObjectList()) {
        if (auto *label = qobject_cast<const QLabel *>(child); label && label->buddy() == field)
            return AccessibleNames::plainWords(label->text());
    }
    if (QLabel *label = fieldLabel(field))
        return AccessibleNames::plainWords(label->text());
    return AccessibleNames::plainWords(field->placeholderText());
}

} // namespace

AccessibleNames::AccessibleNames(QApplication &application)
    : m_application(application)
{
    m_application.installEventFilter(this);
}

AccessibleNames::~AccessibleNames()
{
    m_application.removeEventFilter(this);
}

QString AccessibleNames::plainWords(const QString &text)
{
    static const QRegularExpression keyHint(QStringLiteral("\\s+\\([^()]*\\)\\s*$"));
    static const QRegularExpression marks(QStringLiteral("[\\s:*…]+$|\\.\\.\\.$"));
    // A styled part of a label is a hint beside its name (a key, a star).
    static const QRegularExpression hint(QStringLiteral("<span[^>]*>.*</span>"),
                                         QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    QString words = QString(text).remove(hint).remove(markup).simplified();
    const QString withoutHint = QString(words).remove(keyHint);
    if (hasWords(withoutHint))
        words = withoutHint;
    return words.remove(marks).trimmed();
}

QString AccessibleNames::nameFor(QWidget *widget)
{
    const QString given = widget->property(kGivenName).toString();
    if (!widget->accessibleName().isEmpty() && widget->accessibleName() != given)
        return {};
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (hasWords(button->text()))
            return {};
        QString name = plainWords(button->toolTip());
        if (name.isEmpty() && !button->text().isEmpty())
            name = button->text();
        if (name.isEmpty()) {
            // A button drawn from labels inside it (a card) says what they say.
            QStringList texts;
            for (const QLabel *label : button->findChildren<QLabel *>()) {
                if (hasWords(label->text()))
                    texts << plainWords(label->text());
                else if (!label->accessibleName().isEmpty())
                    texts << label->accessibleName();
            }
            name = texts.join(QStringLiteral(", "));
        }
        if (name.isEmpty()) {
            // An icon inside a field (what the field is for) says the field's name.
            if (auto *field = qobject_cast<QLineEdit *>(button->parentWidget()))
                name = fieldName(field);
            else if (QLabel *label = fieldLabel(widget))
                name = plainWords(label->text());
        }
        return name;
    }
    if (!isField(widget) || hasBuddy(widget))
        return {};
    if (QLabel *label = fieldLabel(widget)) {
        // Qt reads a buddy label's text as it is, markup and all.
        if (label->parentWidget() == widget->parentWidget() && !label->buddy() &&
            !Qt::mightBeRichText(label->text())) {
            label->setBuddy(widget);
            // Qt reads the label itself from now on.
            return QString();
        }
        return plainWords(label->text());
    }
    QString name = plainWords(placeholderOf(widget));
    if (name.isEmpty())
        name = plainWords(widget->toolTip());
    return name;
}

void AccessibleNames::give(QWidget *widget)
{
    const QString name = nameFor(widget);
    if (name.isEmpty())
        return;
    widget->setProperty(kGivenName, name);
    widget->setAccessibleName(name);
}

bool AccessibleNames::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::ToolTipChange:
        if (watched->isWidgetType())
            give(static_cast<QWidget *>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
