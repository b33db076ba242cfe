/*
 * Builds the small widgets the order-detail tabs share, and maps order, payment and delivery codes
 * to status tag specs. Each spec function takes its text from PedidoCodes with the server's text,
 * and picks a colour variant from the code. Any unknown code gets Neutral. The widget builders
 * return unparented widgets, unless label is given a parent, so the caller's layout takes them.
 */
#include "features/pedidoDetalhes/DetailsKit.h"

#include "services/PedidoCodes.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace DetailsKit {

using Variant = StatusTagSpec::Variant;

StatusTagSpec statusSpec(const QString &code, const QString &serverText)
{
    // The same letter means different things per field: "E" is Success here but Purple in
    // deliverySpec.
    const Variant variant = code == u"E"   ? Variant::Success
                            : code == u"S" ? Variant::Info
                            : code == u"C" ? Variant::Danger
                                           : Variant::Neutral;
    return {PedidoCodes::situacaoPedido(code, serverText), variant, {}, true};
}

StatusTagSpec paymentSpec(const QString &code, const QString &serverText)
{
    const Variant variant = code == u"P"   ? Variant::Warning
                            : code == u"C" ? Variant::Success
                            : code == u"I" ? Variant::Orange
                                           : Variant::Neutral;
    return {PedidoCodes::situacaoPagamento(code, serverText), variant, {}, true};
}

StatusTagSpec deliverySpec(const QString &code, const QString &serverText)
{
    // With neither a code nor server text, a dash is shown without consulting PedidoCodes.
    if (code.isEmpty() && serverText.isEmpty())
        return {QStringLiteral("—"), Variant::Neutral, {}, false};
    const Variant variant = code == u"R" ? Variant::Info : code == u"E" ? Variant::Purple : Variant::Neutral;
    return {PedidoCodes::formaEntrega(code, serverText), variant, {}, true};
}

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // A null name leaves the object name unset.
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

QLabel *errorLabel()
{
    auto *l = label({}, "fieldError");
    l->hide();
    return l;
}

void showError(QLabel *l, const QString &text)
{
    l->setText(text);
    // Setting empty text also hides the label, so clearing an error needs no separate call.
    l->setVisible(!text.isEmpty());
}

QVBoxLayout *card(const QString &title, QLayout *into, QWidget **frameOut)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    // An empty title adds no title row.
    if (!title.isEmpty())
        layout->addWidget(label(title, "cardTitle"));
    if (into)
        into->addWidget(frame);
    if (frameOut)
        *frameOut = frame;
    return layout;
}

QLabel *chip(const QString &text, const char *color)
{
    auto *l = new QLabel(text);
    l->setObjectName(QStringLiteral("chip"));
    // The colour is inserted into the style sheet as written, for example "#16a34a".
    l->setStyleSheet(QStringLiteral("background:%1; color:white;").arg(QLatin1String(color)));
    return l;
}

QPlainTextEdit *noteField(const QString &name)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    // Fixes the height at two text lines plus 16 px of padding.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 16);
    return edit;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout itself, so deleting it also frees that layout
        // after its contents are cleared.
        delete item;
    }
}

} // namespace DetailsKit
