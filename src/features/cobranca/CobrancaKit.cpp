/*
 * Builds the labels the charging screens share; each is created with the given parent, so that
 * parent owns it and deletes it.
 */
#include "features/cobranca/CobrancaKit.h"

#include <QLabel>

namespace CobrancaKit {

QLabel *largeAmount(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700;"));
    return label;
}

QLabel *keyHint(const QString &key, QWidget *parent)
{
    auto *hint = new QLabel(key, parent);
    hint->setObjectName(QStringLiteral("keyCap"));
    hint->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600;"));
    // Clicks pass through the key cap to the button underneath.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    return hint;
}

QLabel *errorBox(QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QStringLiteral("cobrancaError"));
    box->setWordWrap(true);
    box->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                      "border-radius: 8px; padding: 8px;"));
    // Starts hidden, and callers show it together with its failure text, as the manual panel's
    // refresh does.
    box->hide();
    return box;
}

} // namespace CobrancaKit
